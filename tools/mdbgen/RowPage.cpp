/*
 * Fills a page image in place: Add puts each row below the previous one, records its start in the
 * next two-byte offset slot, and updates the row count and the free space in the header.
 */
#include "RowPage.h"

#include <algorithm>
#include <stdexcept>

namespace zv::mdbgen {

RowPage::RowPage(const jet::Format& format, std::uint32_t owner)
    : format_(format), image_(format.pageSize), top_(format.pageSize) {
  image_[0] = jet::kDataPage;
  image_[1] = 0x01;
  PutU32(&image_[jet::kOwnerOffset], owner);
  PutFreeSpace();
}

bool RowPage::Fits(std::size_t size) const {
  // The new row needs an offset slot of its own, hence rows_ + 1.
  return rows_ < jet::kMaxRowsPerPage && format_.RowOffsetsStart() + 2 * (rows_ + 1) + size <= top_;
}

unsigned RowPage::Add(std::span<const std::uint8_t> row) {
  if (!Fits(row.size())) throw std::logic_error("the row does not fit on the page");
  top_ -= row.size();
  std::copy(row.begin(), row.end(), image_.begin() + static_cast<std::ptrdiff_t>(top_));
  PutU16(&image_[format_.RowOffsetsStart() + 2 * rows_], static_cast<std::uint32_t>(top_));
  ++rows_;
  PutU16(&image_[format_.rowCountOffset], rows_);
  PutFreeSpace();
  return rows_ - 1;
}

void RowPage::PutFreeSpace() {
  PutU16(&image_[2], static_cast<std::uint32_t>(top_ - format_.RowOffsetsStart() - 2 * rows_));
}

}  // namespace zv::mdbgen
