/*
 * Fetches the bytes of a memo or OLE cell, which lie right after the field, in one row of another
 * page or in a chain of such rows. For the last two, FindRow checks the page and row behind each
 * pointer. The bytes found must match the recorded length exactly. A value that fails a check
 * comes back as a description of the problem without bytes, while a field too short for its fixed
 * part throws Damaged.
 */
#include "access/jet/LongValue.h"

#include <unordered_set>

#include "access/jet/Damaged.h"
#include "access/jet/RowSlots.h"

namespace zv::jet {
namespace {

std::uint32_t Le32(const std::uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::string PageName(std::uint32_t pointer) {
  return "第" + std::to_string(PageOf(pointer)) + "页第" + std::to_string(RowOf(pointer)) + "行";
}

// The bytes of the long-value row `pointer` names, or the problem with it.
struct LongValueRow {
  Page page;  // holds the bytes mapped
  const std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
  std::string problem;
};

// The bytes point into row.page, so the row must be kept while they are read. Pointer 0x00012C03
// means page 300, entry 3.
LongValueRow FindRow(const PageFile& file, std::uint32_t pointer) {
  LongValueRow row;
  if (PageOf(pointer) >= file.PageCount()) {
    row.problem = "它的长值页（" + PageName(pointer) + "）在文件之外";
    return row;
  }
  row.page = file.Get(PageOf(pointer));
  // The owner tag is checked too because long-value pages share the type of data pages, and a
  // stray pointer could land among a table's rows.
  if (row.page.Type() != kDataPage || row.page.U32(kPageOwner) != kLongValueOwner) {
    row.problem = "它的长值页（第" + std::to_string(PageOf(pointer)) + "页）不是长值页";
    return row;
  }
  try {
    const RowSlot slot = ReadSlot(row.page, file.Layout(), RowOf(pointer));
    if (slot.deleted) {
      row.problem = "它的长值行（" + PageName(pointer) + "）已被删除";
    } else {
      row.bytes = row.page.Bytes() + slot.start;
      row.size = slot.end - slot.start;
    }
  } catch (const Damaged& damage) {
    row.problem = std::string("它的长值行（") + PageName(pointer) + "）损坏：" + damage.what();
  }
  return row;
}

std::string LengthProblem(std::size_t claimed, std::size_t found) {
  return "记录的长度为" + std::to_string(claimed) + "字节，实际能读出" + std::to_string(found) + "字节";
}

LongValue Chained(const PageFile& file, std::uint32_t pointer, std::size_t length) {
  LongValue value;
  std::unordered_set<std::uint32_t> visited;  // a damaged chain may loop
  // Goes on at exactly `length` bytes so that a chain with surplus bytes overshoots and is
  // reported, yet stops once past it. Parts of 2000, 2000 and 1000 bytes with a last pointer of 0
  // meet a length of 5000.
  while (pointer != 0 && value.bytes.size() <= length) {
    if (!visited.insert(pointer).second) return {{}, "它的长值链在" + PageName(pointer) + "绕回了自身"};
    LongValueRow row = FindRow(file, pointer);
    if (!row.problem.empty()) return {{}, row.problem};
    if (row.size < longvalue::kChainedBytes) return {{}, "它的长值行（" + PageName(pointer) + "）短于链的指针"};
    value.bytes.append(reinterpret_cast<const char*>(row.bytes + longvalue::kChainedBytes),
                       row.size - longvalue::kChainedBytes);
    pointer = Le32(row.bytes);
  }
  if (value.bytes.size() != length) return {{}, LengthProblem(length, value.bytes.size())};
  return value;
}

}  // namespace

LongValue ReadLongValue(const PageFile& file, const std::uint8_t* field, std::size_t size) {
  if (size < longvalue::kFieldSize) throw Damaged("备注或OLE字段只有" + std::to_string(size) + "字节");
  const std::uint32_t word = Le32(field);
  const std::size_t length = word & longvalue::kLengthMask;
  // A 17-byte field with the word 0x80000005 holds 17 - 12 = 5 bytes inline, as recorded; the size
  // check above keeps this subtraction from wrapping.
  if (word & longvalue::kInline) {
    if (size - longvalue::kFieldSize != length) return {{}, LengthProblem(length, size - longvalue::kFieldSize)};
    return {std::string(reinterpret_cast<const char*>(field + longvalue::kFieldSize), length), {}};
  }
  const std::uint32_t pointer = Le32(field + longvalue::kPointer);
  if (!(word & longvalue::kSingleRow)) return Chained(file, pointer, length);
  LongValueRow row = FindRow(file, pointer);
  if (!row.problem.empty()) return {{}, row.problem};
  if (row.size != length) return {{}, LengthProblem(length, row.size)};
  return {std::string(reinterpret_cast<const char*>(row.bytes), row.size), {}};
}

}  // namespace zv::jet
