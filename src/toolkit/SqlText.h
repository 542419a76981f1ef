#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The text with every single quote doubled, for placing it between single quotes in SQL.
std::string QuoteSqlText(std::string_view text);

// An identifier between brackets, with "]" doubled; both SQL Server and SQLite read it.
std::string QuoteIdentifier(std::string_view name);

// The statements of a batch: one per line; blank lines are skipped, a line break inside a
// quoted text does not split.
std::vector<std::string> SplitBatch(std::string_view text);

// The "?" marks of a statement outside its quoted texts: the values it takes.
std::size_t ParameterMarks(std::string_view sql);

// The table of "select top 0 * from T" (any case and spacing), which needs only the
// table's columns; nullopt for any other statement.
std::optional<std::string> EmptySelectTable(std::string_view sql);

// The table of a select from one table ("select ... from T", optionally with a WHERE or an
// ORDER BY); nullopt for a join, several tables or anything else.
std::optional<std::string> SingleTableOf(std::string_view sql);

// The table an update, delete or insert names; nothing for any other statement.
std::optional<std::string> WrittenTable(const std::string& sql);

// Whether the statement is an insert of one row by its values ("insert into T (...)
// values (...)", any case and spacing): it changes exactly that one row.
bool InsertsOneRow(std::string_view sql);

// The SQL Server forms the steps send, in SQLite's words: "select top N ..." becomes
// "select ... limit N" and getdate() the local time in the stored date-time form.
std::string TranslateToSqlite(std::string_view sql);

// A hash of a statement's text for the caches of prepared statements: its length and its
// two ends. An insert carries a table's whole column list, and is looked up for every row.
struct StatementTextHash {
  std::size_t operator()(std::string_view sql) const;
};

}  // namespace zv
