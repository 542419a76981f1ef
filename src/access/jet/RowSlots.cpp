#include "access/jet/RowSlots.h"

#include <string>

#include "access/jet/Damaged.h"

namespace zv::jet {
namespace {

constexpr std::uint16_t kMarked = 0x8000;
constexpr std::uint16_t kMoved = 0x4000;
constexpr std::uint16_t kOffset = 0x1FFF;

}  // namespace

unsigned RowCount(const Page& page, const Format& format) {
  const unsigned count = page.U16(format.rowCountOffset);
  page.Need(format.RowOffsetsStart(), std::size_t{count} * 2);
  return count;
}

RowSlot ReadSlot(const Page& page, const Format& format, unsigned slot) {
  const unsigned count = RowCount(page, format);
  if (slot >= count) {
    throw Damaged("第" + std::to_string(page.Number()) + "页没有第" + std::to_string(slot) + "行（只有" +
                  std::to_string(count) + "行）");
  }
  const std::uint16_t entry = page.U16(format.RowOffsetsStart() + 2 * slot);
  const bool marked = (entry & kMarked) != 0, moved = (entry & kMoved) != 0;
  RowSlot row{marked && moved, moved && !marked, std::size_t{entry} & kOffset, page.Size()};
  if (row.deleted) return row;
  // A row ends where the one before it in the table begins: the rows fill the page from its end.
  if (slot > 0) row.end = page.U16(format.RowOffsetsStart() + 2 * (slot - 1)) & kOffset;
  const std::size_t tableEnd = format.RowOffsetsStart() + 2 * std::size_t{count};
  if (row.start < tableEnd || row.end > page.Size() || row.start >= row.end) {
    throw Damaged("第" + std::to_string(page.Number()) + "页第" + std::to_string(slot) + "行的位置（" +
                  std::to_string(row.start) + "–" + std::to_string(row.end) + "）超出了页面");
  }
  return row;
}

}  // namespace zv::jet
