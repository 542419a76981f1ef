#pragma once

#include <cstddef>
#include <cstdint>

// Facts of the Jet file layout that several page builders share.
namespace zv::mdbgen::jet {

// Where Jet 3 (Access 97) and Jet 4 (Access 2000-2003) files differ in layout.
struct Format {
  bool jet3 = false;
  std::size_t pageSize = 4096;
  // Data pages (and long-value pages): type, 0x01, free space (u16), owner (u32), in Jet 4
  // four zero bytes, the row count (u16), then one u16 offset per row; the rows fill the
  // page from its end.
  std::size_t rowCountOffset = 12;
  // The largest row Access accepts in a table.
  std::size_t maxRowSize = 4060;
  // Named in the header; Jet 3 keeps names and texts in it, Jet 4 in UTF-16.
  std::uint16_t codePage = 1252;

  std::size_t RowOffsetsStart() const { return rowCountOffset + 2; }
  // The largest record a page can take: alone on it, with its offset.
  std::size_t MaxRecordSize() const { return pageSize - RowOffsetsStart() - 2; }
};

inline Format Jet4Format(std::uint16_t codePage = 1252) { return {false, 4096, 12, 4060, codePage}; }
inline Format Jet3Format(std::uint16_t codePage) { return {true, 2048, 8, 2012, codePage}; }

enum PageType : std::uint8_t {
  kDataPage = 0x01,
  kTableDefinitionPage = 0x02,
  kUsageBitmapPage = 0x05,
};

// Column type codes of the table definition.
enum ColumnCode : std::uint8_t {
  kBoolean = 0x01,
  kByte = 0x02,
  kInteger = 0x03,
  kLong = 0x04,
  kCurrency = 0x05,
  kSingle = 0x06,
  kDouble = 0x07,
  kDateTime = 0x08,
  kBinary = 0x09,
  kText = 0x0A,
  kOle = 0x0B,
  kMemo = 0x0C,
  kNumeric = 0x10,
};

inline constexpr std::size_t kOwnerOffset = 4;
// Pointers to a row keep the row number in one byte.
inline constexpr unsigned kMaxRowsPerPage = 255;
// Long-value pages carry this tag where data pages name their table.
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"

// A pointer to a row: the page number above the row number.
inline std::uint32_t PageRow(std::uint32_t page, unsigned row) { return page << 8 | row; }

}  // namespace zv::mdbgen::jet
