#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "targets/HeldLookups.h"
#include "targets/OdbcHandle.h"
#include "targets/OdbcStatement.h"
#include "targets/SqlDialect.h"
#include "toolkit/Connection.h"
#include "toolkit/Error.h"
#include "toolkit/SqlText.h"

namespace zv {

// Reads sp_getapplock's answer (the one cell of the hold's last result): only 0 (granted at
// once) and 1 (granted after a wait) grant the hold. Throws TargetInUse for -1 (another
// session holds it) and TargetError with its own reason for -2 (cancelled), -3 (chosen as a
// deadlock victim), -999 (a wrong parameter or call), any other answer and no answer.
void RequireLockGranted(const ResultSet& answer, const std::string& database);

// A connection the driver could not open: why in the user's words (empty when the driver's
// answer tells nothing known), then in the driver's own.
class ConnectFailed : public TargetError {
 public:
  ConnectFailed(std::string ownerWords, std::string driverWords, bool loginRefused)
      : TargetError("无法连接3.0版本数据库：" + (ownerWords.empty() ? driverWords : ownerWords + "（" + driverWords + "）")),
        ownerWords(std::move(ownerWords)),
        driverWords(std::move(driverWords)),
        loginRefused(loginRefused) {}

  std::string ownerWords;
  std::string driverWords;
  // The server refused the login or the database: no other driver would be let in.
  bool loginRefused;
};

// A 3.0 database reached through the ODBC driver manager: SQL Server through FreeTDS, or
// the embedded stand-in through the SQLite ODBC driver. What the two speak differently is
// the dialect's business.
class OdbcConnection : public Connection {
 public:
  // Connects with a 10-second login and connection time-out and never a login prompt,
  // through the wide call so that every character arrives as typed.
  OdbcConnection(const std::string& connectionString, const SqlDialect& dialect)
      : OdbcConnection(connectionString, &dialect, nullptr) {}
  // The dialect of the database the driver says it reached, by its product name; `choose`
  // throws for a database it does not know.
  using DialectChooser = const SqlDialect& (*)(const std::string& dbmsName);
  OdbcConnection(const std::string& connectionString, DialectChooser choose)
      : OdbcConnection(connectionString, nullptr, choose) {}
  ~OdbcConnection() override;
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  ResultSet Select(const std::string& sql, const std::vector<Value>& params = {}) override;
  void ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) override;
  // An insert of one row by its values waits as ExecuteRow's rows do: a refusal of it comes
  // with the exchange that sends it, naming its record.
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) override;
  // The row waits with the others of its insert text and goes in a parameter array of up to
  // kArrayRows rows; the open batch is committed once it holds kBatchRows rows or is
  // kBatchAge old. Anything else that reaches the server sends the waiting rows first.
  // While the run holds the database, its lookups hold the row too.
  std::int64_t ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) override;
  std::int64_t ExecuteUntimed(const std::string& sql) override;
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override;
  // While the connection holds the database for its run, and where the database's collation
  // is the 3.0 server's, answered from memory (see HeldLookups); otherwise by SQL.
  ResultSet SelectFirstMatching(const std::string& table, const std::string& columns,
                                const std::vector<ColumnEquals>& conditions) override;
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override;
  // The calls for all `count` records in one exchange, committed with the batch.
  std::vector<Value> SysIds(const std::string& table, const std::string& field, int count) override;
  const TableInfo& Table(const std::string& name) override;
  std::uint64_t StatementsSent() const override { return sent_; }
  // Sends the waiting rows and commits the open batch.
  void CommitWrites() override;
  bool NamesRecords() const override { return true; }
  void RecordInHand(std::string name) override { record_ = std::move(name); }

  static constexpr std::size_t kArrayRows = 1000;
  static constexpr std::size_t kBatchRows = 10'000;
  static constexpr std::chrono::milliseconds kBatchAge{500};
  TargetTraffic Traffic() const override { return {sent_, traffic_.executes, traffic_.commits, traffic_.roundTrips}; }
  // The database's product name as the driver answers it ("Microsoft SQL Server", "SQLite").
  std::string DbmsName();
  // Takes the dialect's lock; an Error when another upgrade holds the database. Then lookups
  // are held, where the database's collation allows.
  void HoldForRun() override;

 private:
  // Runs a text once, unprepared, and fetches the rows of its last result.
  ResultSet RunOnce(const std::string& sql, const std::vector<Value>& values);
  // Keeps the row to go in its statement's next parameter array.
  std::int64_t Queue(const std::string& sql, OdbcStatement& statement, Row values);
  void SendOtherRowsOfItsTable(const std::string& sql, OdbcStatement& statement);
  OdbcStatement& Prepared(const std::string& sql);
  OdbcStatement Fresh(int timeoutSeconds) const;
  std::vector<ColumnInfo> ResultColumns(const std::string& sql, OdbcStatement& statement, std::string& table);
  void SetAutocommit(bool on);
  // A write of the open batch, kept until it is committed so that it can be sent again.
  struct Written {
    OdbcStatement* statement;
    Row values;
    std::string record;  // the 2.3 record it came from, empty when none
  };
  void OpenBatch();
  void SendWaiting();
  void SendArray(OdbcStatement* statement, std::vector<std::size_t>& rows);
  void EndBatch(SQLSMALLINT completion);
  void CommitWhenDue();
  void SendAgainUpToTheFault();
  void SetConnectionAttribute(SQLINTEGER attribute, SQLULEN value, std::string_view sentence);
  // An execute, one exchange; a write outside a transaction is committed by the server with it.
  void CountExecute(bool writes) {
    ++traffic_.executes;
    ++traffic_.roundTrips;
    if (writes && autocommit_) ++traffic_.commits;
  }

  OdbcConnection(const std::string& connectionString, const SqlDialect* dialect, DialectChooser choose);

  const SqlDialect* dialect_;
  OdbcEnvironment environment_;
  OdbcHandle connection_;
  std::unordered_map<std::string, std::unique_ptr<OdbcStatement>, StatementTextHash> statements_;
  std::unordered_map<std::string, TableInfo> tables_;  // by lower-case name
  std::uint64_t sent_ = 0;
  std::vector<Written> batch_;  // since the last commit, in the order written
  std::unordered_map<OdbcStatement*, std::vector<std::size_t>> waiting_;  // rows of batch_ not yet sent
  std::unordered_map<const OdbcStatement*, std::string> tableOf_;         // the table each insert fills
  std::unordered_map<std::string, OdbcStatement*> waitingFor_;            // by table: whose rows wait
  std::chrono::steady_clock::time_point batchOpened_;
  bool inBatch_ = false;
  bool autocommit_ = true;
  std::string record_;
  TargetTraffic traffic_;
  HeldLookups lookups_{*this};
};

}  // namespace zv
