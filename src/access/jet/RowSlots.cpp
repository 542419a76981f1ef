/*
 * Reads a data page's row table: RowCount checks that the whole table fits the page, and ReadSlot
 * builds on that to turn one entry into the row's flags and byte range.
 */
#include "access/jet/RowSlots.h"

#include <string>

#include "access/jet/Damaged.h"

namespace zv::jet {

unsigned RowCount(const Page& page, const Format& format) {
  const unsigned count = page.U16(format.dataPage.rowCount);
  page.Need(format.RowTable(), std::size_t{count} * 2);
  return count;
}

RowSlot ReadSlot(const Page& page, const Format& format, unsigned slot) {
  const unsigned count = RowCount(page, format);
  if (slot >= count) {
    throw Damaged("第" + std::to_string(page.Number()) + "页没有第" + std::to_string(slot) + "行（只有" +
                  std::to_string(count) + "行）");
  }
  const std::uint16_t entry = page.U16(format.RowTable() + 2 * slot);
  const bool marked = (entry & rowentry::kMarked) != 0, moved = (entry & rowentry::kMoved) != 0;
  // The page's end is right for slot 0 and is replaced for later ones: with entries 4000 and 3900,
  // slot 1 spans 3900 to 4000.
  RowSlot row{marked && moved, moved && !marked, std::size_t{entry} & rowentry::kOffset, page.Size()};
  // A deleted entry leaves before its range is checked.
  if (row.deleted) return row;
  // A row ends where the one before it in the table begins: the rows fill the page from its end.
  if (slot > 0) row.end = page.U16(format.RowTable() + 2 * (slot - 1)) & rowentry::kOffset;
  const std::size_t tableEnd = format.RowTable() + 2 * std::size_t{count};
  // Moved rows are checked too, and an empty range is refused.
  if (row.start < tableEnd || row.end > page.Size() || row.start >= row.end) {
    throw Damaged("第" + std::to_string(page.Number()) + "页第" + std::to_string(slot) + "行的位置（" +
                  std::to_string(row.start) + "–" + std::to_string(row.end) + "）超出了页面");
  }
  return row;
}

}  // namespace zv::jet
