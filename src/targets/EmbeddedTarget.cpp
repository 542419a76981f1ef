#include "targets/EmbeddedTarget.h"

#include <filesystem>

#include "targets/EmbeddedSchemaText.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "targets/SqliteConnection.h"

namespace zv {

EmbeddedTargetSummary CreateEmbeddedTarget(const std::string& path, bool overwrite) {
  namespace fs = std::filesystem;
  if (fs::exists(path)) {
    if (!overwrite) throw Error(path + " 已经存在；请换一个路径，或用 --force 覆盖它");
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path + suffix);
  }
  SqliteConnection db(path, true);
  db.RunScript(kEmbeddedSchemaText);

  EmbeddedTargetSummary summary;
  ResultSet tables = db.Select("select name from sqlite_master where type='table' order by name");
  for (const Row& row : tables.rows) {
    const std::string name = modes::ReadString(row[0]);
    ++summary.tables;
    ResultSet count = db.Select("select count(*) from " + QuoteIdentifier(name));
    if (int rows = static_cast<int>(modes::ReadInteger(count.rows[0][0])); rows > 0) summary.presetRows[name] = rows;
  }
  return summary;
}

}  // namespace zv
