#pragma once

#include <cstddef>
#include <cstdint>

// Fixed facts of the Jet 4 file layout that several page builders share.
namespace zv::mdbgen::jet {

inline constexpr std::size_t kPageSize = 4096;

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

// Data pages (and long-value pages): type, 0x01, free space (u16), owner (u32), four zero
// bytes, row count (u16), then one u16 offset per row; the rows fill the page from its end.
inline constexpr std::size_t kOwnerOffset = 4;
inline constexpr std::size_t kRowCountOffset = 12;
inline constexpr std::size_t kRowOffsetsStart = 14;
// Pointers to a row keep the row number in one byte.
inline constexpr unsigned kMaxRowsPerPage = 255;
// The largest record a page can take: alone on it, with its offset.
inline constexpr std::size_t kMaxRecordSize = kPageSize - kRowOffsetsStart - 2;
// The largest row Access accepts in a Jet 4 table.
inline constexpr std::size_t kMaxRowSize = 4060;
// Long-value pages carry this tag where data pages name their table.
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"

// A pointer to a row: the page number above the row number.
inline std::uint32_t PageRow(std::uint32_t page, unsigned row) { return page << 8 | row; }

}  // namespace zv::mdbgen::jet
