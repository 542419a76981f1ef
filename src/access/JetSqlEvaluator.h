#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "access/JetSql.h"
#include "toolkit/Connection.h"

// The parsed selects applied to the rows of their table as Jet applies them: the WHERE,
// the ORDER BY and the columns picked.
namespace zv::jet {

enum class Truth { False, True, Unknown };

struct Evaluator {
  const TableInfo& info;
  const std::vector<Value>& params;

  const Value& Operand(const jet::Operand& operand, const Row& row) const;
  Truth Eval(const Condition& condition, const Row& row) const;
};

// The key under which an equality index files a value: texts by their lower case,
// integers by their digits; nullopt for what an index does not serve.
std::optional<std::string> IndexKey(const Value& v);

// A column's value an equality index finds a select's rows by.
struct IndexProbe {
  std::size_t column;
  std::string key;
};

// The probe of an equality between a text or integer column and a value of its kind
// somewhere in the select's top-level AND chain; nullopt when there is none.
std::optional<IndexProbe> ProbeFor(const Select& select, const TableInfo& info, const std::vector<Value>& params);

// Rows in the ORDER BY's order, rows that tie in the order they came.
void Sort(std::vector<Row>& rows, const std::vector<OrderItem>& orderBy, const TableInfo& info);

// The column indexes a select's items name, in order ("*" for each column), and the
// result's columns under their aliases.
std::vector<std::size_t> PickColumns(const Select& select, const TableInfo& info, std::vector<ColumnInfo>& columns);

// Marks the columns a condition compares.
void MarkRead(std::vector<bool>& read, const TableInfo& info, const Condition& condition);

// The columns a select picks, compares or orders by: only these are decoded, which makes
// a select of one column of a large table cheap.
std::vector<bool> ColumnsRead(const Select& select, const TableInfo& info);

// The picked column indexes are 0, 1, ... `count` - 1.
bool IsEveryColumnInOrder(const std::vector<std::size_t>& picked, std::size_t count);

Row PickedCells(const Row& row, const std::vector<std::size_t>& picked);

// The picked cells of each row.
std::vector<Row> Project(std::vector<Row> rows, const std::vector<std::size_t>& picked, std::size_t columnCount);

}  // namespace zv::jet
