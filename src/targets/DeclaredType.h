#pragma once

#include <string>
#include <string_view>

#include "toolkit/Value.h"

namespace zv {

// A column's kind and length from its declared SQL Server type, e.g. "nvarchar(50)",
// "money" or "INT"; a type without a length reads as length 1, "(max)" as a long text.
ColumnInfo DescribeColumn(std::string name, std::string_view declared, std::string table);

}  // namespace zv
