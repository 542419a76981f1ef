#pragma once

#include <cstdint>
#include <vector>

#include "LittleEndian.h"
#include "PageFile.h"
#include "TableLayout.h"

namespace zv::mdbgen {

// Where a table's rows are, as its definition records it.
struct TableUsage {
  std::uint32_t rowCount = 0;
  std::uint32_t usedPagesMap = 0;  // page/row pointer to the usage map record
  std::uint32_t freePagesMap = 0;  // likewise, for the pages with free space
};

// A table definition (TDEF): a 63-byte block (row count, column counts, no indexes, the
// usage map pointers), the 25-byte column descriptors, the column names in UTF-16LE with a
// u16 byte length each, and an 0xFFFF end mark. It is one stream of bytes laid over as many
// pages as it needs, each further page starting with its own 8-byte header.
class TableDefinition {
 public:
  TableDefinition(const TableLayout& layout, const TableUsage& usage);

  std::size_t PageCount() const;
  // `pages` holds PageCount() allocated pages, the first the one the table is known by.
  void Write(PageFile& file, const std::vector<std::uint32_t>& pages) const;

 private:
  void AppendColumn(const ColumnLayout& column);
  void AppendName(const ColumnLayout& column);

  Bytes bytes_;
};

}  // namespace zv::mdbgen
