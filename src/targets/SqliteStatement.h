#pragma once

#include <sqlite3.h>

#include <string>
#include <vector>

#include "toolkit/Value.h"

namespace zv {

// What a failed call on the embedded 3.0 database means to the user, in Chinese, and what to
// do about it, followed by SQLite's own words.
std::string DescribeSqliteFailure(sqlite3* db, int rc);

// Runs SQL without parameters or rows (pragmas, transaction control, a script); a failure is
// an Error described as above.
void ExecSqlite(sqlite3* db, const char* sql);

// A value SQLite holds as the record-set layer reads it from a column of that kind: money
// from its ticks, dates from their text, flags and floats from whole numbers.
Value ReadSqliteValue(sqlite3_value* value, const ColumnInfo& column);

// One prepared SQLite statement, finalized with its owner.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const std::string& sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Resets the statement and binds the parameters in order. Texts are bound where they
  // are, not copied: `params` must outlast the steps that follow (date-times' texts are
  // kept by the statement).
  void Bind(const std::vector<Value>& params) { Bind(params, nullptr); }
  void Bind(std::vector<Value>&& params) = delete;
  // Only the values `picked` marks, when given.
  void Bind(const std::vector<Value>& params, const std::vector<char>* picked);
  // Advances to the next row; false when done.
  bool Step();
  sqlite3_stmt* Handle() const { return stmt_; }

 private:
  void Check(int rc) const;
  void BindValue(int index, const Value& value);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  std::vector<std::string> dateTexts_;  // the bound date-times' texts, until the next Bind
};

}  // namespace zv
