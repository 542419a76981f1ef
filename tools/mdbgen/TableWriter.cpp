/*
 * Encodes rows, stores them through the sink, and collects the row count and pages that Finish
 * hands over once, after the flush.
 */
#include "TableWriter.h"

namespace zv::mdbgen {

TableWriter::TableWriter(PageFile& file, const TableLayout& layout, std::uint32_t definitionPage,
                         LongValueWriter& longValues)
    : encoder_(file.Format(), layout, longValues), sink_(file, definitionPage) {}

void TableWriter::Add(const Row& row) {
  // The low byte is dropped to leave the page: 0x1203 gives 0x12.
  const std::uint32_t page = sink_.Add(encoder_.Encode(row)) >> 8;
  if (contents_.pages.empty() || contents_.pages.back() != page) contents_.pages.push_back(page);
  ++contents_.rowCount;
}

TableContents TableWriter::Finish() {
  sink_.Flush();
  return std::move(contents_);
}

}  // namespace zv::mdbgen
