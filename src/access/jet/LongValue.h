#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "access/jet/PageFile.h"

namespace zv::jet {

// A memo's or OLE object's bytes, or why they cannot be read (in the user's words).
struct LongValue {
  std::string bytes;
  std::string problem;  // empty when the bytes are all there
};

// The value whose 12-byte field in a row is `field` (`size` bytes, the field and any bytes
// kept inline after it): a length with flags, a pointer to a long-value row, four unused
// bytes. Flag 0x80: the bytes follow inline; 0x40: they fill the one row pointed to; none:
// they are chained over rows, each beginning with the pointer to the next.
// Damaged when the field itself is cut short.
LongValue ReadLongValue(const PageFile& file, const std::uint8_t* field, std::size_t size);

}  // namespace zv::jet
