/*
 * Turns page numbers into a usage map record, 69 bytes long in either form. BuildUsageMap chooses
 * by the distance between first and last page: the inline form stays within the record, the other
 * also allocates and writes bitmap pages through the PageFile.
 */
#include "UsageMap.h"

#include <map>

#include "JetFormat.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kInlineBitmapSize = 64;
constexpr std::uint32_t kInlinePages = kInlineBitmapSize * 8;
constexpr std::size_t kBitmapPageHeader = 4;
constexpr std::size_t kMaxBitmapPages = 17;

void SetBit(std::uint8_t* bitmap, std::uint32_t bit) { bitmap[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }

Bytes InlineMap(const std::vector<std::uint32_t>& pages) {
  Bytes record = EmptyUsageMap();
  if (pages.empty()) return record;
  PutU32(&record[1], pages.front());
  // Bits count from the first page, so a smaller later number would wrap: for pages 1000 and 1010,
  // the second sets bit 2 of record[6].
  for (std::uint32_t page : pages) SetBit(&record[5], page - pages.front());
  return record;
}

Bytes BitmapPagesMap(PageFile& file, const std::vector<std::uint32_t>& pages) {
  const std::size_t pageSize = file.Format().pageSize;
  const auto pagesPerBitmapPage = static_cast<std::uint32_t>((pageSize - kBitmapPageHeader) * 8);
  std::map<std::uint32_t, Bytes> bitmapPages;  // by the range they cover
  for (std::uint32_t page : pages) {
    Bytes& bitmap = bitmapPages[page / pagesPerBitmapPage];
    if (bitmap.empty()) {
      bitmap.resize(pageSize);
      bitmap[0] = jet::kUsageBitmapPage;
      bitmap[1] = 0x01;
    }
    SetBit(&bitmap[kBitmapPageHeader], page % pagesPerBitmapPage);
  }
  Bytes record(1 + 4 * kMaxBitmapPages);
  record[0] = 0x01;
  for (const auto& [range, bitmap] : bitmapPages) {
    if (range >= kMaxBitmapPages) throw Error("the database is larger than its file format allows");
    const std::uint32_t number = file.Allocate();
    file.Write(number, bitmap);
    // A range without pages keeps 0 in its slot. With 4096-byte pages, page 40000 falls in range
    // 1, numbered at record[5].
    PutU32(&record[1 + 4 * range], number);
  }
  return record;
}

}  // namespace

Bytes BuildUsageMap(PageFile& file, const std::vector<std::uint32_t>& pages) {
  // The empty test comes first because front and back need an element.
  const bool near = pages.empty() || pages.back() - pages.front() < kInlinePages;
  return near ? InlineMap(pages) : BitmapPagesMap(file, pages);
}

Bytes EmptyUsageMap() { return Bytes(5 + kInlineBitmapSize); }

}  // namespace zv::mdbgen
