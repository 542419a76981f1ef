/*
 * Checks a table's columns and gives each its number and its place in a row. The constructor
 * validates before it places, so the numbers fit their 16-bit fields.
 */
#include "TableLayout.h"

#include <algorithm>
#include <cctype>

#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kMaxColumns = 255;

}  // namespace

bool SameName(const std::string& a, const std::string& b) {
  // Names of different lengths compare unequal. The unsigned char parameters matter, as
  // std::tolower is undefined for negative values.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

TableLayout::TableLayout(std::string name, std::vector<ColumnLayout> columns, bool system)
    : name_(std::move(name)), columns_(std::move(columns)), system_(system) {
  if (columns_.empty() || columns_.size() > kMaxColumns) {
    throw Error("table " + name_ + ": a table needs 1 to 255 columns");
  }
  CheckNames();
  Place();
}

TableLayout TableLayout::For(const JetTable& table, const jet::Format& format) {
  std::vector<ColumnLayout> columns;
  columns.reserve(table.columns.size());
  try {
    for (const JetColumn& column : table.columns) columns.push_back(LayoutFor(column, format));
  } catch (const Error& e) {
    throw Error("table " + table.name + ", " + e.what());
  }
  // Stays outside the try because the constructor's errors already name the table.
  return TableLayout(table.name, std::move(columns), table.system);
}

void TableLayout::CheckNames() const {
  for (auto it = columns_.begin(); it != columns_.end(); ++it) {
    if (it->name.empty()) throw Error("table " + name_ + ": a column has no name");
    auto same = [&](const ColumnLayout& other) { return SameName(other.name, it->name); };
    // Looks only at earlier columns, so none is compared with itself.
    if (std::any_of(columns_.begin(), it, same)) throw Error("table " + name_ + ": two columns named " + it->name);
  }
}

void TableLayout::Place() {
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    ColumnLayout& column = columns_[i];
    column.number = static_cast<std::uint16_t>(i);
    column.variableIndex = static_cast<std::uint16_t>(variableCount_);
    column.fixedOffset = static_cast<std::uint16_t>(fixedSize_);
    // Both totals grow after the column has taken its place. If the fixed area sizes are 4, 0 and
    // 8 and only the middle column is variable, the offsets are 0, 4, 4 and the variable indexes
    // 0, 0, 1.
    fixedSize_ += column.FixedAreaSize();
    if (!column.IsFixed()) ++variableCount_;
  }
}

}  // namespace zv::mdbgen
