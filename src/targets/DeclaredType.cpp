/*
 * Translates between SQL Server type declarations and the program's column descriptions.
 * DeclaredFromCatalog builds a declaration from a catalog row, in the form DescribeColumn parses
 * into kind, size and Unicode flag.
 */
#include "targets/DeclaredType.h"

#include <regex>

#include "toolkit/AsciiCase.h"

namespace zv {
namespace {

// Lengths from this size on mean "(max)": the long texts.
constexpr long kUnlimitedLength = 1073741823;

}  // namespace

ColumnInfo DescribeColumn(std::string name, std::string_view declared, std::string table) {
  // The answer for a declaration that cannot be parsed or names an unlisted type: Unicode text of
  // size 0.
  ColumnInfo column{std::move(name), ColumnKind::Text, 0, true, std::move(table)};
  std::string type = AsciiLower(declared);
  // "decimal(18,2)" gives base "decimal" and size "18"; the scale is matched but not kept. Static,
  // so the pattern is built once.
  static const std::regex kSized(R"(^\s*(\w+)\s*(?:\(\s*(\w+)\s*(?:,\s*\d+\s*)?\))?\s*$)");
  std::smatch match;
  if (!std::regex_match(type, match, kSized)) return column;
  std::string base = match[1];
  std::string size = match[2];
  auto setText = [&](bool unicode) {
    column.unicode = unicode;
    // "nvarchar(max)" becomes a Memo and keeps size 0, while "nvarchar(50)" stays Text with size
    // 50.
    if (size == "max") {
      column.kind = ColumnKind::Memo;
    } else {
      column.size = size.empty() ? 1 : std::stoi(size);
    }
  };
  if (base == "int" || base == "integer") column = {column.name, ColumnKind::Integer, 4, true, column.table};
  else if (base == "smallint") column = {column.name, ColumnKind::Integer, 2, true, column.table};
  else if (base == "tinyint") column = {column.name, ColumnKind::Integer, 1, true, column.table};
  else if (base == "bigint") column = {column.name, ColumnKind::Integer, 8, true, column.table};
  else if (base == "bit") column.kind = ColumnKind::Boolean;
  else if (base == "money" || base == "smallmoney") column.kind = ColumnKind::Money;
  else if (base == "float" || base == "real" || base == "double" || base == "decimal" || base == "numeric")
    column.kind = ColumnKind::Float;
  else if (base == "datetime") column = {column.name, ColumnKind::DateTime, 8, true, column.table};
  else if (base == "smalldatetime") column = {column.name, ColumnKind::DateTime, 4, true, column.table};
  else if (base == "date") column = {column.name, ColumnKind::DateTime, 3, true, column.table};
  else if (base == "nvarchar" || base == "nchar") setText(true);
  else if (base == "varchar" || base == "char") setText(false);
  else if (base == "ntext") column.kind = ColumnKind::Memo;
  else if (base == "text") column = {column.name, ColumnKind::Memo, 0, false, column.table};
  return column;
}

std::string DeclaredFromCatalog(const std::string& typeName, const std::string& length) {
  // Cuts "int identity" down to "int"; without a space, find returns npos and the whole name is
  // kept.
  std::string type = AsciiLower(typeName.substr(0, typeName.find(' ')));
  bool sizedText = type == "char" || type == "varchar" || type == "nchar" || type == "nvarchar";
  // A name that already has its length, such as "nvarchar(50)", equals none of the four bare names
  // and is returned as it is, in lower case.
  if (!sizedText) return type;
  long size = length.empty() ? 0 : std::stol(length);
  // Length "50" gives "nvarchar(50)"; an empty, zero or negative length, or one from
  // kUnlimitedLength up, gives "nvarchar(max)". An empty length thus means max here, though
  // DescribeColumn reads a bare "nvarchar" as length 1.
  return type + "(" + (size <= 0 || size >= kUnlimitedLength ? std::string("max") : std::to_string(size)) + ")";
}

}  // namespace zv
