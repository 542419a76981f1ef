#pragma once

#include <string>
#include <string_view>

#include "toolkit/Value.h"

namespace zv {

// A column's kind and length from its declared SQL Server type, e.g. "nvarchar(50)",
// "money" or "INT"; a type without a length reads as length 1, "(max)" as a long text.
ColumnInfo DescribeColumn(std::string name, std::string_view declared, std::string table);

// The declared type from a row of the driver's catalog: SQL Server names the type without
// its length ("nvarchar", "int identity") and gives the length apart; the SQLite driver
// gives the declaration itself ("nvarchar(50)").
std::string DeclaredFromCatalog(const std::string& typeName, const std::string& length);

}  // namespace zv
