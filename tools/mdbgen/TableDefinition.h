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

// A table definition (TDEF): a block (row count, column counts, no indexes, the usage map
// pointers; 63 bytes in Jet 4, 43 in Jet 3), the column descriptors (25 or 18 bytes), the
// column names (Jet 4: UTF-16LE after a u16 byte length; Jet 3: code page bytes after a
// one-byte length), and an 0xFFFF end mark. It is one stream of bytes laid over as many
// pages as it needs, each further page starting with its own 8-byte header.
class TableDefinition {
 public:
  TableDefinition(const jet::Format& format, const TableLayout& layout, const TableUsage& usage);

  std::size_t PageCount() const;
  // `pages` holds PageCount() allocated pages, the first the one the table is known by.
  void Write(PageFile& file, const std::vector<std::uint32_t>& pages) const;

 private:
  void AppendName(const ColumnLayout& column);

  const jet::Format& format_;
  Bytes bytes_;
};

}  // namespace zv::mdbgen
