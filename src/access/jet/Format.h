#pragma once

#include <cstddef>
#include <cstdint>

namespace zv::jet {

// Where Jet 3 (Access 97) and Jet 4 (Access 2000-2003) files differ in layout.
struct Format {
  bool jet4 = true;
  std::size_t pageSize = 4096;
  // Data pages: type 0x01, 0x01, free space (u16), owner (u32; "LVAL" on long-value pages),
  // in Jet 4 four more bytes, the row count (u16), then one u16 offset per row, the rows
  // filling the page from its end.
  std::size_t rowCountOffset = 12;
  // Table definition pages: type 0x02, 0x01, two bytes, the next page of the definition
  // (u32), then the definition, continued after that 8-byte header on the next pages.
  std::size_t definitionRows = 16;
  std::size_t definitionVariableCount = 43;
  std::size_t definitionColumnCount = 45;
  std::size_t definitionRealIndexCount = 51;
  std::size_t definitionUsageMap = 55;
  std::size_t definitionRealIndexes = 63;  // where the real indexes' entries begin
  std::size_t realIndexSize = 12;
  // One descriptor per column after the real indexes, then the column names.
  std::size_t columnSize = 25;
  std::size_t columnNumber = 5;
  std::size_t columnVariableIndex = 7;
  std::size_t columnScale = 12;
  std::size_t columnFlags = 15;
  std::size_t columnFixedOffset = 21;
  std::size_t columnLength = 23;
  // Rows begin with their column count, this wide; the variable-column table's entries are
  // this wide too.
  std::size_t rowWordSize = 2;

  std::size_t RowOffsetsStart() const { return rowCountOffset + 2; }
  static Format Jet4() { return Format{}; }
  static Format Jet3() { return {false, 2048, 8, 12, 23, 25, 31, 35, 43, 8, 18, 1, 3, 10, 13, 14, 16, 1}; }
};

enum PageType : std::uint8_t {
  kDataPage = 0x01,
  kDefinitionPage = 0x02,
  kUsageBitmapPage = 0x05,
};

// Long-value pages carry this tag where data pages name their table.
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"
inline constexpr std::uint32_t kCatalogPage = 2;

}  // namespace zv::jet
