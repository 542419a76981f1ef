#pragma once

#include <cstdint>
#include <span>

#include "JetFormat.h"
#include "LittleEndian.h"

namespace zv::mdbgen {

// The image of one data page or long-value page: the header, the row offsets after it, and
// the rows stacked from the end of the page towards the offsets.
class RowPage {
 public:
  // `owner` is the table definition page, or jet::kLongValueOwner.
  RowPage(const jet::Format& format, std::uint32_t owner);

  bool Fits(std::size_t size) const;
  // Returns the row number. The row must fit.
  unsigned Add(std::span<const std::uint8_t> row);
  const Bytes& Image() const { return image_; }

 private:
  void PutFreeSpace();

  const jet::Format& format_;
  Bytes image_;
  std::size_t top_;  // where the last row added starts
  unsigned rows_ = 0;
};

}  // namespace zv::mdbgen
