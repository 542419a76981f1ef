#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "JetFormat.h"

namespace zv::mdbgen {

// The image of one data page or long-value page: the header, the row offsets after it, and
// the rows stacked from the end of the page towards the offsets.
class RowPage {
 public:
  // `owner` is the table definition page, or jet::kLongValueOwner.
  explicit RowPage(std::uint32_t owner);

  bool Fits(std::size_t size) const;
  // Returns the row number. The row must fit.
  unsigned Add(std::span<const std::uint8_t> row);
  const std::array<std::uint8_t, jet::kPageSize>& Image() const { return image_; }

 private:
  std::array<std::uint8_t, jet::kPageSize> image_{};
  std::size_t top_ = jet::kPageSize;  // where the last row added starts
  unsigned rows_ = 0;
};

}  // namespace zv::mdbgen
