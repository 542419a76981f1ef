#include "targets/CommitBatch.h"

#include <string>

#include "toolkit/Error.h"

namespace zv {

void CommitBatch::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw Error(text);
  }
}

void CommitBatch::Open() {
  if (!sqlite3_get_autocommit(db_)) return;
  Exec("begin immediate");
  writes_ = 0;
  opened_ = std::chrono::steady_clock::now();
}

void CommitBatch::Written() {
  if (++writes_ >= kMaxWrites || std::chrono::steady_clock::now() - opened_ >= kMaxAge) Commit();
}

void CommitBatch::Commit() {
  if (!sqlite3_get_autocommit(db_)) Exec("commit");
}

void CommitBatch::CommitQuietly() noexcept {
  try {
    Commit();
  } catch (...) {
  }
}

}  // namespace zv
