#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "toolkit/DateTime.h"
#include "toolkit/Money.h"

namespace zv {

// A 2.3 cell that cannot come across (a date outside Access's range, a floating-point
// number that is NaN or infinite), kept as the reader saw it so that reading it names it.
// Why it is bad follows from its column's kind.
struct BadValue {
  std::string raw;
  friend bool operator==(const BadValue&, const BadValue&) = default;
};

// One cell: NULL or a value of one of the kinds the record-set layer knows. Text is UTF-8.
using Value = std::variant<std::monostate, std::int64_t, double, Money, std::string, DateTime, bool, BadValue>;

inline bool IsNull(const Value& v) { return std::holds_alternative<std::monostate>(v); }

// What a column holds, as far as the field access modes care.
enum class ColumnKind { Integer, Float, Money, Text, Memo, DateTime, Boolean };

struct ColumnInfo {
  std::string name;
  ColumnKind kind = ColumnKind::Text;
  // Text: the declared length (0 = unlimited), counted in characters when `unicode`,
  // else in bytes of the database's code page. Integer: the storage size in bytes
  // (1 = 0..255). DateTime: the storage size in bytes of its 3.0 type, which sets the dates
  // it holds (8 datetime, 4 smalldatetime, 3 date); 0 for a column of no 3.0 type.
  int size = 0;
  bool unicode = true;
  // The table the column comes from, empty for a computed column.
  std::string table;
};

using Row = std::vector<Value>;

}  // namespace zv
