#pragma once

#include <cstdint>
#include <vector>

#include "LongValueWriter.h"
#include "PageFile.h"
#include "RecordSink.h"
#include "RowEncoder.h"
#include "TableLayout.h"

namespace zv::mdbgen {

// What a table's rows became: the data pages holding them, in row order, and their count.
struct TableContents {
  std::vector<std::uint32_t> pages;
  std::uint32_t rowCount = 0;
};

// Streams one table's rows onto data pages that name its definition page.
class TableWriter {
 public:
  TableWriter(PageFile& file, const TableLayout& layout, std::uint32_t definitionPage, LongValueWriter& longValues);

  void Add(const Row& row);
  // Writes the last page.
  TableContents Finish();

 private:
  RowEncoder encoder_;
  RecordSink sink_;
  TableContents contents_;
};

}  // namespace zv::mdbgen
