#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/RecordTally.h"
#include "toolkit/TextLimits.h"
#include "toolkit/Value.h"

namespace zv {

struct TableInfo {
  std::string name;
  std::vector<ColumnInfo> columns;
  std::vector<std::string> primaryKey;  // empty for a table without one
  // The rows the table's own definition says it holds; -1 where the database keeps no count.
  std::int64_t storedRows = -1;
};

// The rows of a long result after its first window, handed over a window at a time so that
// the result never sits decoded whole.
class RowWindows {
 public:
  virtual ~RowWindows() = default;
  // Replaces `rows` with the next window; leaves it empty when no rows are left.
  virtual void Next(std::vector<Row>& rows) = 0;
};

// The fully fetched result of a select.
struct ResultSet {
  std::vector<ColumnInfo> columns;
  std::vector<Row> rows;
  // The one table every column comes from, empty when there is none or several.
  std::string table;
};

// A result that may come in windows: `first` holds every row, or (with `more`) the first
// window of `count` rows.
struct WindowedResult {
  ResultSet first;
  std::shared_ptr<RowWindows> more;
  std::size_t count = 0;
};

// A parameter of a stored-procedure call; output parameters receive their value.
struct ProcedureParam {
  std::string name;
  Value value;
  bool output = false;
};

// A condition of a lookup: the column holds the value. A text holds it as the 3.0 server
// compares texts (its default collation), whatever the database keeps it in.
struct ColumnEquals {
  std::string column;
  Value value;
};

// One statement of a batch with the values for its "?" marks.
struct BatchStatement {
  std::string sql;
  std::vector<Value> params;
};

// What a run cost its target: the statements the steps sent, the executes that carried them
// (an execute of many rows counts once), the commits, and the exchanges the program started
// with a server and waited for (connects, executes, separate prepares, commits, catalog
// calls); a database inside this process has none.
struct TargetTraffic {
  std::uint64_t statements = 0;
  std::uint64_t executes = 0;
  std::uint64_t commits = 0;
  std::uint64_t roundTrips = 0;
};

// A database the record-set layer works on. Values travel as bound parameters ("?").
class Connection {
 public:
  virtual ~Connection() = default;

  virtual ResultSet Select(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  // The same select for a record set that walks forward through it: a long result may
  // come in windows.
  virtual WindowedResult SelectWindowed(const std::string& sql, const std::vector<Value>& params = {}) {
    return WindowedResult{Select(sql, params), nullptr, 0};
  }
  // Hands each row of the select to `take` as it is read, so that a long result is never
  // held whole; `take` must not use the connection.
  virtual void ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take);
  // A statement without result; returns the number of rows changed. Committed on its own or
  // with the batch the target holds open (see CommitWrites).
  virtual std::int64_t Execute(const std::string& sql, const std::vector<Value>& params = {}) = 0;
  // Execute with the cells of `row` that `picked` marks as the values, in order: an insert of
  // the columns a row was given.
  virtual std::int64_t ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked);
  // Like Execute, but without the command time-out: for statements that may run long.
  virtual std::int64_t ExecuteUntimed(const std::string& sql) { return Execute(sql); }
  // Several statements run as one batch: all of them or, on an error, none.
  virtual void ExecuteBatch(const std::vector<BatchStatement>& statements) = 0;
  // `columns` (a select list) of the first row of `table`, as the database returns them,
  // that meets every condition; no row when none does. Table and column names are the
  // program's own; the values are bound.
  virtual ResultSet SelectFirstMatching(const std::string& table, const std::string& columns,
                                        const std::vector<ColumnEquals>& conditions);
  virtual void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) = 0;
  // New ids for a table's id column from the 3.0 procedure G_GetSysID, for up to `count`
  // records to come, in the order it hands them out. A database where each call is no
  // exchange of its own answers one at a time.
  virtual std::vector<Value> SysIds(const std::string& table, const std::string& field, int count);
  // The columns and key of a table, fetched once per connection; an error for a missing table.
  virtual const TableInfo& Table(const std::string& name) = 0;
  // Commits what the connection holds back of the rows written so far (a target that
  // commits in batches); the driver calls it when a run ends, however it ends.
  virtual void CommitWrites() {}
  // Holds the database for this connection's run until the connection closes, so that no
  // second upgrade writes into it meanwhile; an Error saying who holds it when another run
  // (or another program, busy writing) does.
  virtual void HoldForRun() {}
  // Whether the connection wants to know the 2.3 record the rows it is given come from: a
  // target that sends rows later names the record of a row the server refuses.
  virtual bool NamesRecords() const { return false; }
  // The record the rows written from now on come from, as the user finds it in 2.3.
  virtual void RecordInHand(std::string) {}
  // Statements sent to the database so far, for tests and benchmarks.
  virtual std::uint64_t StatementsSent() const = 0;
  // The traffic so far, for benchmarks; a database that counts no more than its statements
  // reports those alone.
  virtual TargetTraffic Traffic() const { return {StatementsSent()}; }

  // The texts written through this connection that were cut to fit their columns.
  RecordTally& TextCuts() { return textCuts_; }
  // The texts written into its 8-bit columns with characters its code page lacks, which the
  // database keeps as "?".
  RecordTally& LostCharacters() { return lostCharacters_; }

  // The code page the database keeps its 8-bit texts in (936, simplified Chinese, unless
  // read otherwise): it counts their bytes and says which characters they lose.
  unsigned CodePage() const { return codePage_; }
  const CodePageTable& CodePageCharacters();

 protected:
  // SelectFirstMatching as "select <columns> from <table> where c1=? and c2=?", with every
  // comparison of a text followed by `textCollation` (a collate clause, or nothing).
  ResultSet SelectFirstMatchingWith(const std::string& table, const std::string& columns,
                                    const std::vector<ColumnEquals>& conditions, const std::string& textCollation);
  // Takes the code page from the one integer `query` selects.
  void ReadCodePage(const std::string& query);

 private:
  RecordTally textCuts_;
  RecordTally lostCharacters_;
  unsigned codePage_ = 936;
  const CodePageTable* codePageCharacters_ = nullptr;  // of codePage_, once asked for
};

}  // namespace zv
