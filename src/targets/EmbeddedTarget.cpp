#include "targets/EmbeddedTarget.h"

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <random>

#include "targets/EmbeddedSchemaText.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "toolkit/Utf8Path.h"
#include "platform/FileLock.h"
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

// Whether a program is writing into the database at `path` at this moment, as the sqlite3
// shell inside "begin immediate"; asked once, without waiting. A file that is no database
// has no such writer.
bool SomeoneWrites(const std::string& path) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "begin immediate; commit", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

// The hold a run takes on an existing file (see SqliteConnection::HoldForRun), kept until the
// new database stands in its place: a file a run or another program is using is never replaced.
std::unique_ptr<FileLock> HoldExisting(const std::string& path) {
  auto lock = std::make_unique<FileLock>(path);
  if (lock->Opened() && !lock->Held()) {
    throw TargetInUse("另一个升级正在使用3.0数据库“" + path + "”：请等它结束后再新建");
  }
  if (SomeoneWrites(path)) {
    throw TargetInUse("3.0数据库“" + path + "”正忙，另一个程序正在使用它：请关闭那个程序后再新建");
  }
  return lock;
}

}  // namespace

// The database is made beside its place and renamed into it only when complete, so a
// failure (a full disk) leaves nothing behind and an existing file as it was.
EmbeddedTargetSummary CreateEmbeddedTarget(const std::string& path, bool overwrite) {
  namespace fs = std::filesystem;
  bool exists = fs::exists(PathFromUtf8(path));
  if (exists && !overwrite) throw Error(path + " 已经存在；请换一个路径，或用 --force 覆盖它");
  std::unique_ptr<FileLock> held = exists ? HoldExisting(path) : nullptr;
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
    // Windows refuses to replace a file that a handle, the hold's among them, has open.
    held.reset();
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
