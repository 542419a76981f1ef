#pragma once

#include <cstddef>

#include "access/jet/PageFile.h"

namespace zv::jet {

// One entry of a data page's row table: where the row's bytes lie, and its flags.
// A row that grew and moved to another page leaves a pointer where it was (marked 0x4000)
// and is marked 0x8000 where it lives now; a deleted row has both marks. A walk through the
// table reads each row where it lives now.
struct RowSlot {
  bool deleted = false;  // both marks: the bytes are no row at all
  bool moved = false;    // the row holds only a pointer to where the row lives now
  std::size_t start = 0;
  std::size_t end = 0;

  bool Live() const { return !deleted && !moved; }
};

// The rows the page's table lists; Damaged when the table does not fit the page.
unsigned RowCount(const Page& page, const Format& format);
// Damaged when the slot is not in the table or a live row's bytes lie outside the page.
RowSlot ReadSlot(const Page& page, const Format& format, unsigned slot);

}  // namespace zv::jet
