#include "targets/CommitBatch.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "TempDir.h"
#include "targets/SqliteStatement.h"

using namespace zv;

namespace {

// A connection of its own to a SQLite file, closed with it.
struct Database {
  explicit Database(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5'000);
  }
  ~Database() { sqlite3_close(db); }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  sqlite3* db = nullptr;
};

int CountRows(sqlite3* db) {
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "select count(*) from t", -1, &statement, nullptr);
  int count = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : -1;
  sqlite3_finalize(statement);
  return count;
}

}  // namespace

// A batch left open while the run does something else is committed by the watch alone, so
// that another program (or a crash of this one) finds the row written.
TEST(CommitBatch, TheWatchCommitsABatchLeftOpen) {
  TempDir dir;
  Database writer(dir.File("batch.db")), reader(dir.File("batch.db"));
  ExecSqlite(writer.db, "pragma journal_mode=wal");
  ExecSqlite(writer.db, "create table t (x integer)");
  std::recursive_mutex lock;
  CommitBatch batch(writer.db, lock);
  {
    std::lock_guard guard(lock);
    batch.Open();
    ExecSqlite(writer.db, "insert into t values (1)");
    batch.Written();
  }
  // Twenty times the batch's age: time enough for the watch on a busy machine.
  auto deadline = std::chrono::steady_clock::now() + 20 * CommitBatch::kMaxAge;
  while (CountRows(reader.db) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(CommitBatch::kMaxAge / 10);
  }
  EXPECT_EQ(CountRows(reader.db), 1);
  std::lock_guard guard(lock);
  EXPECT_TRUE(sqlite3_get_autocommit(writer.db)) << "the batch is still open";
}
