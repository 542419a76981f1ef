#include "TableDefinition.h"

#include <algorithm>
#include <stdexcept>

#include "JetFormat.h"
#include "JetText.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kPageHeader = 8;
constexpr std::size_t kBlockSize = 63;
constexpr std::size_t kDescriptorSize = 25;
constexpr std::uint32_t kTableMagic = 1625;  // the value Access puts before the row count and in each descriptor
constexpr std::uint8_t kUserTable = 0x4E;
constexpr std::uint8_t kSystemTable = 0x53;
constexpr std::uint8_t kFixedFlags = 0x03;     // fixed length, nullable
constexpr std::uint8_t kVariableFlags = 0x02;  // nullable
constexpr std::uint8_t kCompressedUnicode = 0x01;
constexpr std::uint32_t kGeneralSortOrder = 0x0409;

Bytes Block(const TableLayout& layout, const TableUsage& usage) {
  Bytes block(kBlockSize);
  block[0] = jet::kTableDefinitionPage;
  block[1] = 0x01;
  PutU32(&block[12], kTableMagic);
  PutU32(&block[16], usage.rowCount);
  block[40] = layout.IsSystem() ? kSystemTable : kUserTable;
  const auto columns = static_cast<std::uint32_t>(layout.Columns().size());
  PutU16(&block[41], columns);
  PutU16(&block[43], static_cast<std::uint32_t>(layout.VariableCount()));
  PutU16(&block[45], columns);
  PutU32(&block[55], usage.usedPagesMap);
  PutU32(&block[59], usage.freePagesMap);
  return block;
}

bool IsText(const ColumnLayout& column) { return column.code == jet::kText || column.code == jet::kMemo; }

// The header of one page of the definition; Access counts its free space less 8 bytes.
void PutPageHeader(std::uint8_t* page, std::size_t used, std::uint32_t next) {
  page[0] = jet::kTableDefinitionPage;
  page[1] = 0x01;
  PutU16(page + 2, static_cast<std::uint32_t>(jet::kPageSize - std::min(used + 8, jet::kPageSize)));
  PutU32(page + 4, next);
}

}  // namespace

TableDefinition::TableDefinition(const TableLayout& layout, const TableUsage& usage) : bytes_(Block(layout, usage)) {
  for (const ColumnLayout& column : layout.Columns()) AppendColumn(column);
  for (const ColumnLayout& column : layout.Columns()) AppendName(column);
  AppendU16(bytes_, 0xFFFF);
  PutU32(&bytes_[8], static_cast<std::uint32_t>(bytes_.size()));
}

void TableDefinition::AppendColumn(const ColumnLayout& column) {
  Bytes descriptor(kDescriptorSize);
  descriptor[0] = column.code;
  PutU32(&descriptor[1], kTableMagic);
  PutU16(&descriptor[5], column.number);
  PutU16(&descriptor[7], column.variableIndex);
  PutU16(&descriptor[9], column.number);
  if (column.code == jet::kNumeric) {
    descriptor[11] = column.precision;
    descriptor[12] = column.scale;
  } else {
    PutU16(&descriptor[11], kGeneralSortOrder);
  }
  descriptor[15] = column.IsFixed() ? kFixedFlags : kVariableFlags;
  descriptor[16] = IsText(column) ? kCompressedUnicode : 0x00;
  PutU16(&descriptor[21], column.fixedOffset);
  PutU16(&descriptor[23], column.length);
  bytes_.insert(bytes_.end(), descriptor.begin(), descriptor.end());
}

void TableDefinition::AppendName(const ColumnLayout& column) {
  const Bytes name = Utf16LeBytes(Utf8ToUtf16(column.name));
  AppendU16(bytes_, static_cast<std::uint32_t>(name.size()));
  bytes_.insert(bytes_.end(), name.begin(), name.end());
}

std::size_t TableDefinition::PageCount() const {
  constexpr std::size_t kMore = jet::kPageSize - kPageHeader;
  return bytes_.size() <= jet::kPageSize ? 1 : 1 + (bytes_.size() - jet::kPageSize + kMore - 1) / kMore;
}

void TableDefinition::Write(PageFile& file, const std::vector<std::uint32_t>& pages) const {
  if (pages.size() != PageCount()) throw std::logic_error("a table definition needs other pages");
  std::size_t pos = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    Bytes page(jet::kPageSize);
    const std::size_t start = i == 0 ? 0 : kPageHeader;
    const std::size_t count = std::min(bytes_.size() - pos, jet::kPageSize - start);
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(pos), count,
                page.begin() + static_cast<std::ptrdiff_t>(start));
    pos += count;
    PutPageHeader(page.data(), start + count, i + 1 < pages.size() ? pages[i + 1] : 0);
    file.Write(pages[i], page);
  }
}

}  // namespace zv::mdbgen
