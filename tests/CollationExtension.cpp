// A SQLite extension that gives a database opened by another program (the SQLite ODBC
// driver) the text comparison the embedded target registers under the server's name.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

#include "targets/ServerCollation.h"

namespace {

int Compare(void*, int sizeA, const void* a, int sizeB, const void* b) {
  return zv::CompareLikeServer({static_cast<const char*>(a), static_cast<std::size_t>(sizeA)},
                               {static_cast<const char*>(b), static_cast<std::size_t>(sizeB)});
}

}  // namespace

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
  SQLITE_EXTENSION_INIT2(api);
  return sqlite3_create_collation(db, zv::kServerCollation, SQLITE_UTF8, nullptr, Compare);
}
