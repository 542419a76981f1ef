#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "targets/OdbcHandle.h"
#include "targets/OdbcStatement.h"
#include "targets/SqlDialect.h"
#include "toolkit/Connection.h"
#include "toolkit/SqlText.h"

namespace zv {

// Reads sp_getapplock's answer (the one cell of the hold's last result): only 0 (granted at
// once) and 1 (granted after a wait) grant the hold. Throws TargetInUse for -1 (another
// session holds it) and TargetError with its own reason for -2 (cancelled), -3 (chosen as a
// deadlock victim), -999 (a wrong parameter or call), any other answer and no answer.
void RequireLockGranted(const ResultSet& answer, const std::string& database);

// A 3.0 database reached through the ODBC driver manager: SQL Server through FreeTDS, or
// the embedded stand-in through the SQLite ODBC driver. What the two speak differently is
// the dialect's business.
class OdbcConnection : public Connection {
 public:
  // Connects with a 10-second login and connection time-out and never a login prompt,
  // through the wide call so that every character arrives as typed.
  OdbcConnection(const std::string& connectionString, const SqlDialect& dialect);
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  ResultSet Select(const std::string& sql, const std::vector<Value>& params = {}) override;
  void ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) override;
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) override;
  std::int64_t ExecuteUntimed(const std::string& sql) override;
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override;
  ResultSet SelectFirstMatching(const std::string& table, const std::string& columns,
                                const std::vector<ColumnEquals>& conditions) override {
    return SelectFirstMatchingWith(table, columns, conditions, dialect_.TextCollation());
  }
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override;
  const TableInfo& Table(const std::string& name) override;
  std::uint64_t StatementsSent() const override { return sent_; }
  // Takes the dialect's lock; an Error when another upgrade holds the database.
  void HoldForRun() override;

 private:
  // Runs a text once, unprepared, and fetches the rows of its last result.
  ResultSet RunOnce(const std::string& sql, const std::vector<Value>& values);
  OdbcStatement& Prepared(const std::string& sql);
  OdbcStatement Fresh(int timeoutSeconds) const;
  std::vector<ColumnInfo> ResultColumns(const std::string& sql, OdbcStatement& statement, std::string& table);
  void SetAutocommit(bool on);
  void SetConnectionAttribute(SQLINTEGER attribute, SQLULEN value, std::string_view sentence);

  const SqlDialect& dialect_;
  OdbcEnvironment environment_;
  OdbcHandle connection_;
  std::unordered_map<std::string, std::unique_ptr<OdbcStatement>, StatementTextHash> statements_;
  std::unordered_map<std::string, TableInfo> tables_;  // by lower-case name
  std::uint64_t sent_ = 0;
};

}  // namespace zv
