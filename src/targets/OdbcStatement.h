#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "targets/OdbcHandle.h"
#include "toolkit/Connection.h"

namespace zv {

// One ODBC statement handle with the buffers of its bound parameters. A prepared text is
// run again and again with new values; results are fetched whole or row by row.
class OdbcStatement {
 public:
  // `timeoutSeconds` 0 lets a statement run as long as it takes.
  OdbcStatement(const OdbcHandle& connection, int timeoutSeconds, bool moneyAsTicks);

  void Prepare(const std::string& sql);
  // Runs the prepared text with these values for its "?" marks.
  void Execute(const std::vector<Value>& params);
  // Runs the prepared text once for each row of values, as few parameter arrays as the
  // rows allow: a column keeps its SQL type throughout an array (NULL travels in the length
  // indicator), and a row whose values would change it starts the next array.
  void ExecuteArray(const std::vector<const Row*>& rows);
  // Runs a text once without preparing it.
  void ExecuteDirect(const std::string& sql, const std::vector<Value>& params);

  // Moves past results without columns (row counts of a batch); false when none is left.
  bool SkipToRows();
  // A column of the result as far as its SQL type tells, with the table column it shows
  // when the driver knows it (empty names otherwise).
  struct ResultColumn {
    ColumnInfo column;
    std::string baseTable;
    std::string baseColumn;
  };
  std::vector<ResultColumn> DescribeResult();
  // Every row, each cell read as its column's kind says.
  std::vector<Row> FetchAll(const std::vector<ColumnInfo>& columns);
  // The same, one row at a time: `take` may keep what it moves out of the row.
  void FetchEach(const std::vector<ColumnInfo>& columns, const std::function<void(Row&)>& take);
  std::int64_t RowsChanged();
  // Closes the cursor and drops any further results.
  void Close();
  // Goes through the further results of a batch, failing on the first error, and closes.
  void Finish();
  const OdbcHandle& Handle() const { return handle_; }

 private:
  // The memory a bound parameter is read from when the statement runs.
  struct Buffer {
    std::int64_t integer = 0;
    double real = 0;
    unsigned char bit = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    std::u16string wide;
    std::string text;
    SQLLEN indicator = 0;
  };

  // One parameter's values for a whole array, side by side, as ODBC binds by column.
  struct ColumnArray;

  void Bind(const std::vector<Value>& params);
  // The rows from `first` on that share one SQL type per column: how many.
  static std::size_t SameTypes(const std::vector<const Row*>& rows, std::size_t first);
  void ExecuteSameTypes(const std::vector<const Row*>& rows, std::size_t first, std::size_t count);
  void Check(SQLRETURN result) const;
  Value ReadCell(SQLUSMALLINT column, ColumnKind kind);
  std::string ReadText(SQLUSMALLINT column, bool& isNull);
  std::u16string ReadWide(SQLUSMALLINT column, bool& isNull);

  OdbcHandle handle_;
  bool moneyAsTicks_;
  std::string sql_;
  std::vector<Buffer> buffers_;
};

}  // namespace zv
