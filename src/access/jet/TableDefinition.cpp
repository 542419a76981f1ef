/*
 * Reads a table's definition into a list of columns. DefinitionBytes joins the chained pages into
 * one run of bytes, and DefinitionReader takes numbers from it with a bounds check on each read.
 * ReadTableDefinition then moves through that run with two positions, one over the fixed-size
 * column descriptors and one over the names that follow them all, pairing the two by order.
 * Sorting has to wait until that pairing is done.
 */
#include "access/jet/TableDefinition.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "access/jet/Damaged.h"
#include "access/jet/Values.h"
#include "toolkit/Error.h"

namespace zv::jet {
namespace {

// The definition's bytes, its pages' headers after the first left out.
std::vector<std::uint8_t> DefinitionBytes(const PageFile& file, std::uint32_t first) {
  std::vector<std::uint8_t> bytes;
  std::unordered_set<std::uint32_t> seen;
  for (std::uint32_t number = first; number != 0;) {
    // A page number met twice would make the chain endless.
    if (!seen.insert(number).second) throw Damaged("表的定义页（第" + std::to_string(number) + "页）绕回了自身");
    const Page page = file.Get(number);
    if (page.Type() != kDefinitionPage) throw Damaged("第" + std::to_string(number) + "页不是表的定义页");
    // The first page keeps its header, so the format's offsets count from that page's start; a
    // later page adds only what follows its header.
    const std::size_t skip = bytes.empty() ? 0 : kDefinitionPageHeader;
    bytes.insert(bytes.end(), page.Bytes() + skip, page.Bytes() + page.Size());
    number = page.U32(kNextDefinitionPage);
  }
  return bytes;
}

// Little-endian reads from the definition's bytes, each checked against their end.
class DefinitionReader {
 public:
  explicit DefinitionReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  void Need(std::size_t offset, std::size_t length) const {
    // Subtracting avoids a sum that could wrap: with 12 bytes, offset 10 and length 4, the test 4
    // > 2 throws.
    if (offset > bytes_.size() || length > bytes_.size() - offset) throw Damaged("表的定义在其页面之外继续");
  }
  unsigned U8(std::size_t offset) const {
    Need(offset, 1);
    return bytes_[offset];
  }
  unsigned U16(std::size_t offset) const {
    Need(offset, 2);
    return bytes_[offset] | bytes_[offset + 1] << 8;
  }
  std::uint32_t U32(std::size_t offset) const {
    Need(offset, 4);
    return U16(offset) | static_cast<std::uint32_t>(U16(offset + 2)) << 16;
  }
  // Unchecked: call Need for the range first.
  const std::uint8_t* At(std::size_t offset) const { return bytes_.data() + offset; }

 private:
  const std::vector<std::uint8_t>& bytes_;
};

bool KnownType(int type) {
  return (type >= kBoolean && type <= kMemo) || type == kGuid || type == kNumeric;
}

std::string Hex(int value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
  return text;
}

}  // namespace

TableDefinition ReadTableDefinition(const PageFile& file, std::uint32_t page, const std::string& name) {
  const Format& format = file.Layout();
  const std::vector<std::uint8_t> bytes = DefinitionBytes(file, page);
  const DefinitionReader in(bytes);
  const Format::Definition& at = format.definition;
  TableDefinition table{name, page, in.U32(at.rows), in.U32(at.usageMap), in.U16(at.variableColumns), {}};
  const unsigned count = in.U16(at.columnCount);
  const std::size_t realIndexes = in.U32(at.realIndexCount);
  // Bounds the count before it is multiplied, since a huge one could wrap the product where size_t
  // has 32 bits.
  if (realIndexes > bytes.size()) throw Damaged("表的定义中索引的个数（" + std::to_string(realIndexes) + "）不可能");
  const Format::Column& field = format.column;
  const std::size_t columnsStart = at.realIndexes + realIndexes * at.realIndexSize;
  in.Need(columnsStart, std::size_t{count} * field.size);
  std::size_t nameAt = columnsStart + std::size_t{count} * field.size;
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t descriptor = columnsStart + i * field.size;
    ColumnDefinition column;
    column.type = static_cast<int>(in.U8(descriptor));
    column.number = in.U16(descriptor + field.number);
    column.variableIndex = in.U16(descriptor + field.variableIndex);
    column.scale = static_cast<int>(in.U8(descriptor + field.scale));
    column.fixed = (in.U8(descriptor + field.flags) & kFixedColumn) != 0;
    column.fixedOffset = in.U16(descriptor + field.fixedOffset);
    column.length = in.U16(descriptor + field.length);
    // The length counts bytes, not characters: nameAt moves on by it to the next column's name.
    const std::size_t nameLength = at.nameLengthSize == 2 ? in.U16(nameAt) : in.U8(nameAt);
    nameAt += at.nameLengthSize;
    in.Need(nameAt, nameLength);
    const std::string columnName = DecodeText(in.At(nameAt), nameLength, file.FileHeader());
    nameAt += nameLength;
    // Tested only once the name is decoded, so that the message can give it; one such column fails
    // the whole table.
    if (!KnownType(column.type)) {
      throw Error("Access文件中表 " + name + " 的列 " + columnName + " 是本程序不认识的类型（" + Hex(column.type) +
                  "），无法读取。请在Access中把该列改为常用类型后再升级。");
    }
    column.info = DescribeColumn(columnName, column.type, static_cast<int>(column.length), format.unicode, name);
    table.columns.push_back(std::move(column));
  }
  // RowDecoder matches cells and `read` marks to columns by position in this list, so its order is
  // the order of a row's cells.
  std::stable_sort(table.columns.begin(), table.columns.end(),
                   [](const ColumnDefinition& a, const ColumnDefinition& b) { return a.number < b.number; });
  return table;
}

}  // namespace zv::jet
