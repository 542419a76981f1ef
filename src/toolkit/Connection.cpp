#include "toolkit/Connection.h"

namespace zv {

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
