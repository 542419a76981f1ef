#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Value.h"

// The selects the upgrade sends to the 2.3 Access file, parsed: a column list or "*" (a
// column may repeat under an alias), one table, a WHERE of comparisons joined by AND, OR
// and NOT, and an ORDER BY. Names may stand in brackets; dates in "#" signs.
namespace zv::jet {

struct Operand {
  std::optional<std::string> column;  // a column name, else the literal or parameter
  Value literal;
  int parameter = -1;                 // the index of a "?" among the statement's parameters
};

struct Condition {
  enum class Kind { Compare, IsNull, IsNotNull, And, Or, Not } kind = Kind::Compare;
  std::string op;  // Compare: "=", "<>", "<", ">", "<=", ">="
  Operand left, right;
  std::vector<Condition> children;  // And, Or: two; Not: one
};

struct SelectItem {
  std::string column;  // "*" for every column
  std::string alias;   // empty: the column's own name
};

struct OrderItem {
  std::string column;
  bool descending = false;
};

struct Select {
  std::optional<long long> top;
  std::vector<SelectItem> items;
  std::string table;
  std::optional<Condition> where;
  std::vector<OrderItem> orderBy;
};

// Throws Error naming the place of a syntax error.
Select ParseSelect(std::string_view sql);

}  // namespace zv::jet
