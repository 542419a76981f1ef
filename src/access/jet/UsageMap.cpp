/*
 * Reads the row a pointer names and turns the bitmaps found through it into page numbers.
 * PagesOfUsageMap tells from the row's first byte whether the bitmap lies in the row itself or in
 * pages the row lists. AddMarked then appends the page of each set bit to one shared vector, which
 * is put in order at the end.
 */
#include "access/jet/UsageMap.h"

#include <algorithm>
#include <string>

#include "access/jet/Damaged.h"
#include "access/jet/RowSlots.h"

namespace zv::jet {
namespace {

// Adds the page of each set bit of `bits` (bit 0 standing for `first`).
void AddMarked(const PageFile& file, const std::uint8_t* bits, std::size_t size, std::uint64_t first,
               std::vector<std::uint32_t>& pages) {
  for (std::size_t i = 0; i < size; ++i) {
    if (bits[i] == 0) continue;
    for (unsigned bit = 0; bit < 8; ++bit) {
      if (!(bits[i] >> bit & 1)) continue;
      // Computed in 64 bits, so a large first page cannot wrap round and slip under the check:
      // first 100, byte 2, bit 3 give page 119.
      const std::uint64_t page = first + i * 8 + bit;
      if (page >= file.PageCount()) {
        throw Damaged("页面使用表标出了文件之外的第" + std::to_string(page) + "页");
      }
      pages.push_back(static_cast<std::uint32_t>(page));
    }
  }
}

}  // namespace

std::vector<std::uint32_t> PagesOfUsageMap(const PageFile& file, std::uint32_t pointer) {
  const Page page = file.Get(PageOf(pointer));
  const RowSlot slot = ReadSlot(page, file.Layout(), RowOf(pointer));
  if (slot.deleted) throw Damaged("页面使用表（第" + std::to_string(page.Number()) + "页）已被删除");
  const std::uint8_t* map = page.Bytes() + slot.start;
  const std::size_t size = slot.end - slot.start;
  std::vector<std::uint32_t> pages;
  if (map[0] == usagemap::kInline) {
    page.Need(slot.start, usagemap::kInlineBitmap);
    AddMarked(file, map + usagemap::kInlineBitmap, size - usagemap::kInlineBitmap,
              page.U32(slot.start + usagemap::kInlineFirstPage), pages);
  } else if (map[0] == usagemap::kReference) {
    const std::size_t perPage = (file.Layout().pageSize - kUsageBitmapPageHeader) * 8;
    for (std::size_t i = 0; usagemap::kReferencePages + 4 * (i + 1) <= size; ++i) {
      const std::uint32_t number = page.U32(slot.start + usagemap::kReferencePages + 4 * i);
      // A zero entry marks nothing but still uses up its index, so the entries after it keep their
      // own stretch of the file.
      if (number == 0) continue;
      const Page bitmap = file.Get(number);
      if (bitmap.Type() != kUsageBitmapPage) throw Damaged("第" + std::to_string(number) + "页不是页面使用表");
      AddMarked(file, bitmap.Bytes() + kUsageBitmapPageHeader, bitmap.Size() - kUsageBitmapPageHeader, i * perPage, pages);
    }
  } else {
    throw Damaged("页面使用表的类型（" + std::to_string(map[0]) + "）未知");
  }
  // unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

}  // namespace zv::jet
