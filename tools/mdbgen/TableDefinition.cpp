/*
 * Builds a table's definition as one byte stream in memory, then cuts it into pages. The
 * constructor lays down the block, a descriptor for each column, the names in the same order and
 * the end mark, and fills in the total length last. Write accepts exactly PageCount() pages, so a
 * caller asks for the count and allocates them first. Jet 3 and Jet 4 share this code, with an
 * Offsets table for each telling where the fields lie.
 */
#include "TableDefinition.h"

#include <algorithm>
#include <stdexcept>

#include "JetFormat.h"
#include "JetText.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kPageHeader = 8;
constexpr std::uint32_t kTableMagic = 1625;  // the value Access puts before the row count and in each descriptor
constexpr std::uint8_t kUserTable = 0x4E;
constexpr std::uint8_t kSystemTable = 0x53;
constexpr std::uint8_t kFixedFlags = 0x03;     // fixed length, nullable
constexpr std::uint8_t kVariableFlags = 0x02;  // nullable
constexpr std::uint8_t kCompressedUnicode = 0x01;
constexpr std::uint32_t kGeneralSortOrder = 0x0409;
constexpr std::uint16_t kJet3Tag = 0x4356;  // "VC", where Jet 4 counts the free space

// Where the fields of the block and of a column descriptor lie; Jet 3 lacks some of Jet 4's.
struct Offsets {
  std::size_t blockSize, rowCount, tableType, columnCounts, usageMaps;
  std::size_t descriptorSize, number, variableIndex, rowNumber, sortOrder, fixedFlags, fixedOffset, length;
};

// The two usage map pointers close the block, so its size is their offset plus 8: 55 + 8 = 63
// here, 35 + 8 = 43 for Jet 3. The first descriptor starts right there.
constexpr Offsets kJet4{63, 16, 40, 41, 55, 25, 5, 7, 9, 11, 15, 21, 23};
constexpr Offsets kJet3{43, 12, 20, 21, 35, 18, 1, 3, 5, 7, 13, 14, 16};

const Offsets& OffsetsOf(const jet::Format& format) { return format.jet3 ? kJet3 : kJet4; }

Bytes Block(const jet::Format& format, const TableLayout& layout, const TableUsage& usage) {
  const Offsets& at = OffsetsOf(format);
  // Bytes 8 to 11 stay zero for now: they take the stream's length, which the constructor knows
  // only after the names.
  Bytes block(at.blockSize);
  block[0] = jet::kTableDefinitionPage;
  block[1] = 0x01;
  if (!format.jet3) PutU32(&block[12], kTableMagic);
  PutU32(&block[at.rowCount], usage.rowCount);
  block[at.tableType] = layout.IsSystem() ? kSystemTable : kUserTable;
  const auto columns = static_cast<std::uint32_t>(layout.Columns().size());
  PutU16(&block[at.columnCounts], columns);
  PutU16(&block[at.columnCounts + 2], static_cast<std::uint32_t>(layout.VariableCount()));
  PutU16(&block[at.columnCounts + 4], columns);
  PutU32(&block[at.usageMaps], usage.usedPagesMap);
  PutU32(&block[at.usageMaps + 4], usage.freePagesMap);
  return block;
}

bool IsText(const ColumnLayout& column) { return column.code == jet::kText || column.code == jet::kMemo; }

// Jet 4 keeps a Numeric's precision and scale where other columns have their sort order;
// Jet 3 keeps a text's code page after its sort order.
void PutTypeDetails(const jet::Format& format, const ColumnLayout& column, std::uint8_t* descriptor) {
  const std::size_t sortOrder = OffsetsOf(format).sortOrder;
  if (column.code == jet::kNumeric) {
    descriptor[sortOrder] = column.precision;
    descriptor[sortOrder + 1] = column.scale;
    // Leaves before the sort order is written, which would overwrite both bytes.
    return;
  }
  PutU16(descriptor + sortOrder, kGeneralSortOrder);
  if (IsText(column) && format.jet3) PutU16(descriptor + sortOrder + 2, format.codePage);
  // In Jet 3 this place, 13 + 1 = 14, belongs to the fixed offset, so only Jet 4 gets the flag.
  if (IsText(column) && !format.jet3) descriptor[OffsetsOf(format).fixedFlags + 1] = kCompressedUnicode;
}

Bytes Descriptor(const jet::Format& format, const ColumnLayout& column) {
  const Offsets& at = OffsetsOf(format);
  Bytes descriptor(at.descriptorSize);
  descriptor[0] = column.code;
  if (!format.jet3) PutU32(&descriptor[1], kTableMagic);
  PutU16(&descriptor[at.number], column.number);
  PutU16(&descriptor[at.variableIndex], column.variableIndex);
  PutU16(&descriptor[at.rowNumber], column.number);
  PutTypeDetails(format, column, descriptor.data());
  descriptor[at.fixedFlags] = column.IsFixed() ? kFixedFlags : kVariableFlags;
  PutU16(&descriptor[at.fixedOffset], column.fixedOffset);
  PutU16(&descriptor[at.length], column.length);
  return descriptor;
}

// The header of one page of the definition; Jet 4 counts its free space less 8 bytes.
void PutPageHeader(const jet::Format& format, std::uint8_t* page, std::size_t used, std::uint32_t next) {
  page[0] = jet::kTableDefinitionPage;
  page[1] = 0x01;
  // The min keeps the unsigned subtraction from wrapping on a nearly full page: with 4096-byte
  // pages, 100 used bytes give 3988, and 4090 give 0.
  PutU16(page + 2, format.jet3 ? kJet3Tag
                               : static_cast<std::uint32_t>(format.pageSize - std::min(used + 8, format.pageSize)));
  PutU32(page + 4, next);
}

}  // namespace

TableDefinition::TableDefinition(const jet::Format& format, const TableLayout& layout, const TableUsage& usage)
    : format_(format), bytes_(Block(format, layout, usage)) {
  for (const ColumnLayout& column : layout.Columns()) {
    const Bytes descriptor = Descriptor(format, column);
    bytes_.insert(bytes_.end(), descriptor.begin(), descriptor.end());
  }
  for (const ColumnLayout& column : layout.Columns()) AppendName(column);
  AppendU16(bytes_, 0xFFFF);
  // Counts the end mark and the first page's 8 header bytes, which are part of the stream, but not
  // the headers of further pages.
  PutU32(&bytes_[8], static_cast<std::uint32_t>(bytes_.size()));
}

void TableDefinition::AppendName(const ColumnLayout& column) {
  // Jet 3's limit is on encoded bytes, not characters: 255 still fit the one-byte length, 256
  // throw.
  const Bytes name =
      format_.jet3 ? CodePageBytes(column.name, format_.codePage) : Utf16LeBytes(Utf8ToUtf16(column.name));
  if (!format_.jet3) {
    AppendU16(bytes_, static_cast<std::uint32_t>(name.size()));
  } else if (name.size() <= 0xFF) {
    bytes_.push_back(static_cast<std::uint8_t>(name.size()));
  } else {
    throw Error("the column name " + column.name + " is too long");
  }
  bytes_.insert(bytes_.end(), name.begin(), name.end());
}

std::size_t TableDefinition::PageCount() const {
  const std::size_t pageSize = format_.pageSize;
  const std::size_t more = pageSize - kPageHeader;
  // The first page takes pageSize bytes of the stream, each further one 8 fewer, rounded up. With
  // 4096-byte pages, 4096 bytes need one page and 5000 need 1 + (904 + 4087) / 4088 = 2. The size
  // test also keeps the subtraction from wrapping.
  return bytes_.size() <= pageSize ? 1 : 1 + (bytes_.size() - pageSize + more - 1) / more;
}

void TableDefinition::Write(PageFile& file, const std::vector<std::uint32_t>& pages) const {
  if (pages.size() != PageCount()) throw std::logic_error("a table definition needs other pages");
  std::size_t pos = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Bytes page(format_.pageSize);
    // The stream already begins with room for the first page's header; on later pages the copy
    // must leave that room itself.
    const std::size_t start = i == 0 ? 0 : kPageHeader;
    const std::size_t count = std::min(bytes_.size() - pos, format_.pageSize - start);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos), count,
                page.begin() + static_cast<std::ptrdiff_t>(start));
    pos += count;
    // Must follow the copy, since on the first page it replaces stream bytes 0 to 7. A next page
    // of 0 ends the chain.
    PutPageHeader(format_, page.data(), start + count, i + 1 < pages.size() ? pages[i + 1] : 0);
    file.Write(pages[i], page);
  }
}

}  // namespace zv::mdbgen
