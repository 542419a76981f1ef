/*
 * Gives Connection's ready-made operations, built on the calls a database class supplies, such as
 * Select, Execute and CallProcedure; a class with a better way overrides the virtual ones. It also
 * holds the code page, read by ReadCodePage, and looks up its character table at the first
 * request.
 */
#include "toolkit/Connection.h"

#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"

namespace zv {

// Where the database gives windows, a window at a time.
void Connection::ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) {
  WindowedResult result = SelectWindowed(sql);
  for (const Row& row : result.first.rows) take(row);
  if (!result.more) return;
  // One vector serves all windows, since Next replaces its content; an empty window is the only
  // sign of the end.
  for (std::vector<Row> rows;;) {
    result.more->Next(rows);
    if (rows.empty()) return;
    for (const Row& row : rows) take(row);
  }
}

std::int64_t Connection::ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) {
  std::vector<Value> values;
  for (std::size_t i = 0; i < row.size(); ++i) {
    // `picked` needs an entry for every cell of the row. Cells 7, "a", 9 with marks 1, 0, 1 bind 7
    // and 9 to the two "?" marks.
    if (picked[i]) values.push_back(row[i]);
  }
  return Execute(sql, values);
}

// The count is ignored: one procedure call yields one id, so a caller that wants more has to ask
// again.
std::vector<Value> Connection::SysIds(const std::string& table, const std::string& field, int) {
  std::vector<ProcedureParam> params{{"@_TableName", table, false}, {"@_FieldName", field, false}, {"@nID", std::int64_t{0}, true}};
  CallProcedure("G_GetSysID", params);
  return {params[2].value};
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
    // The collation follows only comparisons with a text. With two conditions the statement ends
    // in " where a=? and b=?", each mark matching the value pushed in the same pass.
    if (std::holds_alternative<std::string>(condition.value)) sql += textCollation;
    values.push_back(condition.value);
  }
  ResultSet result = Select(sql, values);
  // Select fetches every match; the rest is dropped here.
  if (result.rows.size() > 1) result.rows.resize(1);
  return result;
}

const CodePageTable& Connection::CodePageCharacters() {
  if (!codePageCharacters_) codePageCharacters_ = &CodePageTable::Of(codePage_);
  return *codePageCharacters_;
}

void Connection::ReadCodePage(const std::string& query) {
  ResultSet result = Select(query);
  // No row counts as 0 and so ends in the error below.
  std::int64_t codePage = result.rows.empty() || result.rows[0].empty() ? 0 : modes::ReadInteger(result.rows[0][0]);
  if (codePage <= 0) {
    throw TargetError("无法读出3.0版本数据库的代码页：请确认它的排序规则是中文排序规则（如 Chinese_PRC_CI_AS）");
  }
  codePage_ = static_cast<unsigned>(codePage);
  // The table held so far belongs to the former code page; the next request looks up the new one.
  codePageCharacters_ = nullptr;
}

}  // namespace zv
