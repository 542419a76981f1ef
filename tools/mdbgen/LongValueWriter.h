#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "PageFile.h"
#include "RecordSink.h"

namespace zv::mdbgen {

// The 12 bytes a row keeps for a memo: the length (24 bits), a flag byte, a page/row
// pointer and four zero bytes.
using LongValueField = std::array<std::uint8_t, 12>;

// The field of a memo kept in the row, where its bytes follow the field.
LongValueField InlineLongValueField(std::size_t size);

// Keeps memo contents on long-value ("LVAL") pages: a value that fits on a page as one
// record there (flag 0x40), a longer one as a chain of records (flag 0x00), each starting
// with the pointer to the next one (zero in the last).
class LongValueWriter {
 public:
  explicit LongValueWriter(PageFile& file);

  // Returns the field that points to the stored bytes. Throws zv::Error over 16 MiB.
  LongValueField Store(std::span<const std::uint8_t> data);
  void Flush() { sink_.Flush(); }

 private:
  std::uint32_t StoreChain(std::span<const std::uint8_t> data);

  std::size_t maxRecordSize_;
  RecordSink sink_;
};

}  // namespace zv::mdbgen
