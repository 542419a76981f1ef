#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access/jet/PageFile.h"
#include "toolkit/Value.h"

namespace zv::jet {

// A column as the table definition describes it, in the order of its number.
struct ColumnDefinition {
  int type = 0;
  unsigned number = 0;         // its bit in a row's null mask; deleted columns leave gaps
  unsigned variableIndex = 0;  // its entry in a row's table of variable columns
  unsigned fixedOffset = 0;    // where it lies in a row's fixed part
  unsigned length = 0;         // its size in bytes when fixed
  bool fixed = false;
  int scale = 0;               // Numeric: digits after the point
  ColumnInfo info;
};

struct TableDefinition {
  std::string name;
  std::uint32_t page = 0;
  std::int64_t rows = 0;
  std::uint32_t usageMap = 0;  // a pointer to the row holding the map of the table's data pages
  // Rows of a table without variable columns end in their null mask alone.
  unsigned variableColumns = 0;
  std::vector<ColumnDefinition> columns;
};

// The definition starting at `page`, over as many pages as it spans. Damaged when it points
// outside the file or itself; Error when a column has a type this reader does not know.
TableDefinition ReadTableDefinition(const PageFile& file, std::uint32_t page, const std::string& name);

}  // namespace zv::jet
