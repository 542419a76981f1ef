#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "PageFile.h"
#include "RowPage.h"

namespace zv::mdbgen {

// Places records one after another on pages of one owner, starting a new page when the
// current one is full, and says where each record went.
class RecordSink {
 public:
  // `firstPage`: a page already allocated for the first records, if any.
  RecordSink(PageFile& file, std::uint32_t owner, std::optional<std::uint32_t> firstPage = {});

  // Returns the record's page/row pointer. At most the format's MaxRecordSize() bytes.
  std::uint32_t Add(std::span<const std::uint8_t> record);
  // Writes the page being filled.
  void Flush();

 private:
  PageFile& file_;
  std::uint32_t owner_;
  std::optional<std::uint32_t> reserved_;
  std::optional<RowPage> page_;
  std::uint32_t pageNumber_ = 0;
};

}  // namespace zv::mdbgen
