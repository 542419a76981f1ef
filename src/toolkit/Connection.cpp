#include "toolkit/Connection.h"

namespace zv {

// Where the database gives windows, a window at a time.
void Connection::ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) {
  WindowedResult result = SelectWindowed(sql);
  for (const Row& row : result.first.rows) take(row);
  if (!result.more) return;
  for (std::vector<Row> rows;;) {
    result.more->Next(rows);
    if (rows.empty()) return;
    for (const Row& row : rows) take(row);
  }
}

std::int64_t Connection::ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) {
  std::vector<Value> values;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (picked[i]) values.push_back(row[i]);
  }
  return Execute(sql, values);
}

ResultSet Connection::SelectFirstMatching(const std::string& table, const std::string& columns,
                                          const std::vector<ColumnEquals>& conditions) {
  return SelectFirstMatchingWith(table, columns, conditions, "");
}

ResultSet Connection::SelectFirstMatchingWith(const std::string& table, const std::string& columns,
                                              const std::vector<ColumnEquals>& conditions,
                                              const std::string& textCollation) {
  std::string sql = "select " + columns + " from " + table;
  std::vector<Value> values;
  for (const ColumnEquals& condition : conditions) {
    sql += (values.empty() ? " where " : " and ") + condition.column + "=?";
    if (std::holds_alternative<std::string>(condition.value)) sql += textCollation;
    values.push_back(condition.value);
  }
  ResultSet result = Select(sql, values);
  if (result.rows.size() > 1) result.rows.resize(1);
  return result;
}

}  // namespace zv
