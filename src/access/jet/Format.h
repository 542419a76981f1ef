#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The Access file format as the reader reads it. What Jet 3 (Access 97) and Jet 4 (Access
// 2000-2003) lay out differently is one Format for each, kJet3 and kJet4 side by side; what
// they lay out alike stands after them. Offsets count from the start of their page, their
// table definition, their entry or their field; numbers are little-endian.
namespace zv::jet {

struct Format {
  std::size_t pageSize = 0;
  // Texts and names: Jet 4 in UTF-16 (or compressed, see kCompressedText), Jet 3 in the
  // code page the header names.
  bool unicode = false;
  struct Header {
    std::size_t passwordSize;  // Jet 4: UTF-16, also masked with the creation date's days
  } header;
  struct DataPage {
    std::size_t rowCount;  // u16, followed by the row table: one u16 entry per row
  } dataPage;
  // A table definition: its pages' bytes, each page after the first without its header.
  struct Definition {
    std::size_t rows;             // u32
    std::size_t variableColumns;  // u16: rows without variable columns end in their null mask
    std::size_t columnCount;      // u16
    std::size_t realIndexCount;   // u32
    std::size_t usageMap;         // u32: a row pointer to the map of the table's data pages
    std::size_t realIndexes;      // where the real indexes' entries begin
    std::size_t realIndexSize;
    // After the real indexes one column descriptor per column, then the columns' names,
    // each after its length in bytes (this wide).
    std::size_t nameLengthSize;
  } definition;
  struct Column {  // a column descriptor; its type code is its first byte
    std::size_t size;
    std::size_t number;         // u16: its bit in a row's null mask
    std::size_t variableIndex;  // u16: its entry in a row's variable-column offsets
    std::size_t scale;          // u8: Numeric digits after the point
    std::size_t flags;          // u8: kFixedColumn
    std::size_t fixedOffset;    // u16: where it lies in a row's fixed part
    std::size_t length;         // u16: its size in bytes
  } column;
  // A row begins with its column count and ends with its variable columns' offsets and
  // their count, each this wide; then its null mask.
  std::size_t rowWordSize = 0;

  std::size_t RowTable() const { return dataPage.rowCount + 2; }
};

inline constexpr Format kJet3{
    .pageSize = 2048,
    .unicode = false,
    .header = {.passwordSize = 20},
    .dataPage = {.rowCount = 8},
    .definition = {.rows = 12, .variableColumns = 23, .columnCount = 25, .realIndexCount = 31, .usageMap = 35,
                   .realIndexes = 43, .realIndexSize = 8, .nameLengthSize = 1},
    .column = {.size = 18, .number = 1, .variableIndex = 3, .scale = 10, .flags = 13, .fixedOffset = 14, .length = 16},
    .rowWordSize = 1,
};

inline constexpr Format kJet4{
    .pageSize = 4096,
    .unicode = true,
    .header = {.passwordSize = 40},
    .dataPage = {.rowCount = 12},
    .definition = {.rows = 16, .variableColumns = 43, .columnCount = 45, .realIndexCount = 51, .usageMap = 55,
                   .realIndexes = 63, .realIndexSize = 12, .nameLengthSize = 2},
    .column = {.size = 25, .number = 5, .variableIndex = 7, .scale = 12, .flags = 15, .fixedOffset = 21, .length = 23},
    .rowWordSize = 2,
};

// Page 0, the database header. From kMaskedStart on it is masked with the RC4 stream of the
// key 0x6b39dac7.
namespace header {
inline constexpr std::string_view kMagic("\x00\x01\x00\x00Standard Jet DB", 19);
inline constexpr std::size_t kVersion = 0x14;  // u8: 0 Jet 3, 1 Jet 4
inline constexpr std::uint8_t kJet4Version = 1;
inline constexpr std::size_t kMaskedStart = 0x18;
inline constexpr std::array<std::uint8_t, 4> kMaskKey = {0xC7, 0xDA, 0x39, 0x6B};
inline constexpr std::size_t kCodePage = 0x3C;     // u16: the code page of Jet 3 texts; 0 when unset
inline constexpr std::size_t kDatabaseKey = 0x3E;  // u32: not 0 when the pages are encrypted
inline constexpr std::size_t kPassword = 0x42;
inline constexpr std::size_t kCreationDate = 0x72;  // a double: days since 1899-12-30
inline constexpr std::size_t kSize = kCreationDate + 8;
}  // namespace header

// Every page begins with its type.
enum PageType : std::uint8_t {
  kDataPage = 0x01,
  kDefinitionPage = 0x02,
  kUsageBitmapPage = 0x05,
};

inline constexpr std::size_t kPageOwner = 4;  // u32, data pages: the table's definition page
// Long-value pages carry this tag where data pages name their table.
inline constexpr std::uint32_t kLongValueOwner = 0x4C41564C;  // "LVAL"
inline constexpr std::size_t kNextDefinitionPage = 4;  // u32, definition pages: 0 on the last
// A definition continues on its next page after that page's header.
inline constexpr std::size_t kDefinitionPageHeader = 8;
inline constexpr std::size_t kUsageBitmapPageHeader = 4;

// An entry of a data page's row table. A row that grew and moved to another page leaves a
// pointer where it was (kMoved) and is marked kMarked where it lives now; a deleted row has
// both marks.
namespace rowentry {
inline constexpr std::uint16_t kOffset = 0x1FFF;  // where the row begins; it ends where the one before begins
inline constexpr std::uint16_t kMoved = 0x4000;
inline constexpr std::uint16_t kMarked = 0x8000;
}  // namespace rowentry

// A pointer to a row (u32): its page above, its entry in the page's row table in the low byte.
constexpr std::uint32_t PageOf(std::uint32_t pointer) { return pointer >> 8; }
constexpr unsigned RowOf(std::uint32_t pointer) { return pointer & 0xFF; }

// A usage map, the row a table definition points to, begins with its type.
namespace usagemap {
// Then the first page (u32) and a bitmap of the pages from it on.
inline constexpr std::uint8_t kInline = 0;
inline constexpr std::size_t kInlineFirstPage = 1;
inline constexpr std::size_t kInlineBitmap = 5;
// Then the numbers (u32) of bitmap pages, each covering its stretch of the file; 0 for none.
inline constexpr std::uint8_t kReference = 1;
inline constexpr std::size_t kReferencePages = 1;
}  // namespace usagemap

// The column type codes of a table definition.
enum TypeCode : std::uint8_t {
  kBoolean = 0x01,  // its value is its bit in the row's null mask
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
  kGuid = 0x0F,
  kNumeric = 0x10,  // a sign byte (0x80: negative), then four u32 words, the most significant first
};

inline constexpr std::uint8_t kFixedColumn = 0x01;  // in a column descriptor's flags

// Memo and OLE cells are this field: a length with flags (u32), a row pointer (u32), four
// unused bytes.
namespace longvalue {
inline constexpr std::size_t kFieldSize = 12;
inline constexpr std::size_t kPointer = 4;
inline constexpr std::uint32_t kInline = 0x80000000;     // the bytes follow the field in the row
inline constexpr std::uint32_t kSingleRow = 0x40000000;  // they fill the one row pointed to
inline constexpr std::uint32_t kLengthMask = 0x3FFFFFFF;
// Neither flag: they are chained over rows, each holding the pointer (u32) to the next row,
// then its part of the bytes from here.
inline constexpr std::size_t kChainedBytes = 4;
}  // namespace longvalue

// The bytes a cell of the type takes at least; 0 for a type of any length.
constexpr std::size_t CellSize(int type) {
  switch (type) {
    case kByte: return 1;
    case kInteger: return 2;
    case kLong:
    case kSingle: return 4;
    case kCurrency:
    case kDouble:
    case kDateTime: return 8;
    case kGuid: return 16;
    case kNumeric: return 17;
    case kMemo:
    case kOle: return longvalue::kFieldSize;
    default: return 0;
  }
}

// Jet 4 texts after these two bytes are compressed: one byte a character, a zero byte
// switching between one and two bytes a character.
inline constexpr std::array<std::uint8_t, 2> kCompressedText = {0xFF, 0xFE};

// MSysObjects, the catalog of the database's objects, whose definition is page 2.
namespace catalog {
inline constexpr std::uint32_t kPage = 2;
inline constexpr const char* kName = "MSysObjects";
inline constexpr std::int64_t kTypeMask = 0x7F;  // of its column Type
inline constexpr std::int64_t kLocalTable = 1;
inline constexpr std::uint32_t kSystemOrHidden = 0x80000002;  // of its column Flags
inline constexpr std::uint32_t kIdPage = 0x00FFFFFF;  // of its column Id: where the definition begins
}  // namespace catalog

}  // namespace zv::jet
