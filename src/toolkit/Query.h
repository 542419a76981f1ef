#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Connection.h"
#include "toolkit/Field.h"

namespace zv {

// A record set bound to one connection: a statement, its rows (fetched whole, or a window
// at a time as it walks forward) and a current row, which can append rows to and edit rows
// of a fully fetched single-table result.
class Query {
 public:
  explicit Query(Connection& connection) : connection_(connection) {}

  void Close();
  // Closes the query and gives it a new statement; "?" marks take `params` in order.
  void SetSql(std::string sql, std::vector<Value> params = {});
  void Open();
  // Runs a statement without result; a text of several lines runs as one batch.
  void ExecSQL();

  int RecordCount() const;
  // The table the open result comes from, empty when it has none or several.
  const std::string& TableName() const { return result_.table; }
  bool Eof() const;
  bool IsEmpty() const;
  void Next();
  Field FieldByName(std::string_view name);

  void Append();
  void Edit();
  void Post();

 private:
  friend class Field;
  enum class State { Closed, Browsing, Appending, Editing };

  const ColumnInfo& ColumnAt(std::size_t index) const { return result_.columns[index]; }
  const Value& CellAt(std::size_t index) const;
  const Row& CurrentRow() const { return result_.rows[current_ - windowStart_]; }
  std::size_t RowCount() const { return more_ ? count_ : result_.rows.size(); }
  void RequireWhole(const char* operation) const;
  void Assign(std::size_t index, Value value);
  void NoteTextCut(const ColumnInfo& column) { connection_.TextCuts().Record(column.table + "." + column.name); }
  void RequireState(State wanted, const char* operation) const;
  void Insert();
  void Update();
  std::string RowCondition(const TableInfo& table, std::vector<Value>& params) const;

  Connection& connection_;
  std::string sql_;
  std::vector<Value> params_;
  State state_ = State::Closed;
  ResultSet result_;
  std::size_t current_ = 0;
  // A result that comes in windows: the rest of it, its rows and where result_.rows start.
  std::shared_ptr<RowWindows> more_;
  std::size_t count_ = 0;
  std::size_t windowStart_ = 0;
  Row buffer_;
  std::vector<bool> assigned_;
};

}  // namespace zv
