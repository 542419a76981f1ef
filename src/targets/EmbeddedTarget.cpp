#include "targets/EmbeddedTarget.h"

#include <filesystem>
#include <random>

#include "targets/EmbeddedSchemaText.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "toolkit/Utf8Path.h"
#include "targets/SqliteConnection.h"

namespace zv {

namespace {

EmbeddedTargetSummary Summarize(SqliteConnection& db) {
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

// A name beside `path` that no other run picks at the same moment.
std::string FreshName(const std::string& path) {
  std::random_device random;
  return path + ".new-" + std::to_string(random()) + std::to_string(random());
}

void RemoveDatabaseFiles(const std::string& path) {
  std::error_code ignored;
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(PathFromUtf8(path + suffix), ignored);
}

}  // namespace

// The database is made beside its place and renamed into it only when complete, so a
// failure (a full disk) leaves nothing behind and an existing file as it was.
EmbeddedTargetSummary CreateEmbeddedTarget(const std::string& path, bool overwrite) {
  namespace fs = std::filesystem;
  if (fs::exists(PathFromUtf8(path)) && !overwrite) throw Error(path + " 已经存在；请换一个路径，或用 --force 覆盖它");
  std::string fresh = FreshName(path);
  try {
    EmbeddedTargetSummary summary;
    {
      SqliteConnection db(fresh, true);
      db.RunScript(kEmbeddedSchemaText);
      summary = Summarize(db);
    }
    // Closing moves every page into the file and removes the log; a log left over holds
    // pages the file lacks.
    if (fs::exists(PathFromUtf8(fresh + "-wal"))) throw Error("无法写完新的3.0数据库 " + path + "：请检查磁盘空间后再试");
    for (const char* suffix : {"-wal", "-shm"}) fs::remove(PathFromUtf8(path + suffix));
    fs::rename(PathFromUtf8(fresh), PathFromUtf8(path));
    return summary;
  } catch (const fs::filesystem_error& e) {
    RemoveDatabaseFiles(fresh);
    throw Error("无法建立3.0数据库 " + path + "：" + e.code().message());
  } catch (...) {
    RemoveDatabaseFiles(fresh);
    throw;
  }
}

}  // namespace zv
