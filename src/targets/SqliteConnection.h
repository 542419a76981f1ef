#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <mutex>
#include <string>
#include <unordered_map>

#include "toolkit/Connection.h"
#include "toolkit/RecentEntries.h"
#include "toolkit/SqlText.h"
#include "targets/CommitBatch.h"
#include "targets/IdCounters.h"
#include "targets/SqliteStatement.h"
#include "targets/LookupCache.h"
#include "platform/FileLock.h"

namespace zv {

// The embedded 3.0 database: a SQLite file holding the 3.0 schema. It accepts the SQL
// Server forms the steps send and runs the id procedure G_GetSysID itself. Its writes are
// committed in batches (see CommitBatch); CommitWrites and closing commit the open one.
// Its calls may come from the batch's watch too, and take turns.
class SqliteConnection : public Connection {
 public:
  // Opens an existing database file; `create` makes a new empty one instead.
  explicit SqliteConnection(const std::string& path, bool create = false);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  ResultSet Select(const std::string& sql, const std::vector<Value>& params = {}) override;
  void ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) override;
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) override;
  std::int64_t ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) override;
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override;
  // Texts compare as the 3.0 server compares them. While the connection holds the database
  // for its run (and so writes every row that changes), a lookup of texts and whole numbers
  // is answered from a LookupCache; others by SQL with the server's comparison registered
  // under its name.
  ResultSet SelectFirstMatching(const std::string& table, const std::string& columns,
                                const std::vector<ColumnEquals>& conditions) override;
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override;
  const TableInfo& Table(const std::string& name) override;
  std::uint64_t StatementsSent() const override { return sent_; }
  // Each statement is one execute; the run's commits are its batches'. Nothing leaves the
  // process, so no round trips.
  TargetTraffic Traffic() const override { return {sent_, sent_, batch_->Commits(), 0}; }
  void CommitWrites() override { batch_->Commit(); }
  // Locks the database file for this connection (see FileLock), then makes sure that no
  // other program is writing into it.
  void HoldForRun() override;

  // Runs a script of plain SQLite statements (the schema) as one transaction.
  void RunScript(const std::string& script);

 private:
  struct Prepared {
    std::unique_ptr<SqliteStatement> statement;
    std::vector<ColumnInfo> columns;
    std::string table;
  };

  Prepared& Prepare(const std::string& sql);
  static void ReadRow(const Prepared& prepared, Row& row);
  std::int64_t Step(const std::string& sql, const std::vector<Value>& params, const std::vector<char>* picked = nullptr);
  template <class Write>
  void InBatch(Write write);
  std::int64_t ReadHighestId(const TableInfo& table, const ColumnInfo& column);
  int GetSysId(const std::string& table, const std::string& field);
  void Run(const char* sql);
  void WriteAheadLog();
  const TableInfo& Remember(const TableInfo& table);
  void ReadShape(const TableInfo& table, const LookupCache::Shape& shape, const LookupCache::AddRow& add);
  void WatchRows();
  static void OnRowChange(void* self, sqlite3* db, int op, const char* database, const char* table,
                          sqlite3_int64 oldRow, sqlite3_int64 newRow);

  std::string path_;
  sqlite3* db_ = nullptr;
  std::recursive_mutex lock_;
  std::unordered_map<std::string, Prepared, StatementTextHash> statements_;
  std::unordered_map<std::string, TableInfo> tables_;  // by lower-case name
  RecentEntries<const TableInfo*, 4> recentTables_;
  std::uint64_t sent_ = 0;
  std::unique_ptr<CommitBatch> batch_;
  std::unique_ptr<IdCounters> counters_;
  LookupCache lookups_;
  LookupShapes shapes_;
  bool heldForRun_ = false;
  bool inWal_ = false;
  bool watchingRows_ = false;
  std::unique_ptr<FileLock> runLock_;
};

}  // namespace zv
