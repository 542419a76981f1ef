#pragma once

#include <vector>

#include "LittleEndian.h"
#include "LongValueWriter.h"
#include "TableLayout.h"
#include "toolkit/Value.h"

namespace zv::mdbgen {

// Turns rows into Jet 4 row images:
//   column count (u16) | fixed area | variable area |
//   end of the variable area (u16) | start of each variable column (u16), last to first |
//   variable column count (u16) | null mask (one bit per column, set = not NULL)
// A table without variable columns has just the count, the fixed area and the mask.
// Booleans live in the mask. NULL text has no bytes and a clear bit; empty text has no
// bytes and a set bit. A memo stays in the row when it is at most 64 bytes and the row
// has room for it; otherwise it goes to long-value pages.
class RowEncoder {
 public:
  RowEncoder(const TableLayout& layout, LongValueWriter& longValues);

  // Throws zv::Error, naming the table and column, for a value the column cannot hold or a
  // row too long for a page.
  Bytes Encode(const Row& row);

 private:
  struct Parts {
    Bytes nullMask;
    Bytes fixed;
    std::vector<Bytes> variable;
    std::vector<std::size_t> memos;  // indexes into `variable` of memos not yet placed
  };

  void EncodeCell(const ColumnLayout& column, const Value& value, Parts& parts);
  void EncodeVariable(const ColumnLayout& column, const Value& value, Parts& parts);
  void PlaceMemos(Parts& parts);
  std::size_t Size(const Parts& parts) const;
  Bytes Assemble(const Parts& parts) const;

  const TableLayout& layout_;
  LongValueWriter& longValues_;
};

}  // namespace zv::mdbgen
