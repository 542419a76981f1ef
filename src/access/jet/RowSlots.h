#pragma once

#include <cstddef>

#include "access/jet/PageFile.h"

namespace zv::jet {

// One entry of a data page's row table: where the row's bytes lie, and its flags.
// A walk through the table passes a slot marked 0x8000: the row was deleted (0xC000), or it
// is the new place of a row that moved (0x8000 alone), reached through the pointer (0x4000
// alone) left where the row was.
struct RowSlot {
  bool deleted = false;  // both marks: the bytes are no row at all
  bool movedHere = false;
  bool moved = false;    // the row holds only a pointer to where the row lives now
  std::size_t start = 0;
  std::size_t end = 0;

  bool Walked() const { return !deleted && !movedHere; }
};

// The rows the page's table lists; Damaged when the table does not fit the page.
unsigned RowCount(const Page& page, const Format& format);
// Damaged when the slot is not in the table or a live row's bytes lie outside the page.
RowSlot ReadSlot(const Page& page, const Format& format, unsigned slot);

}  // namespace zv::jet
