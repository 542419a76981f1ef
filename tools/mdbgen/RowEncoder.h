#pragma once

#include <vector>

#include "LittleEndian.h"
#include "LongValueWriter.h"
#include "TableLayout.h"
#include "toolkit/Value.h"

namespace zv::mdbgen {

// Turns rows into row images:
//   column count (word) | fixed area | variable area |
//   end of the variable area (word) | start of each variable column (word), last to first |
//   [Jet 3: jump table] | variable column count (word) | null mask (one bit per column, set = not NULL)
// A word is a u16 in Jet 4 and one byte in Jet 3. Jet 3 offsets keep their low byte; the
// jump table, one byte per 256 bytes of row (last to first), names for each further 256
// the first entry of the end-and-starts list at or past it (0xFF for none).
// A table without variable columns has just the count, the fixed area and the mask.
// Booleans live in the mask. NULL text has no bytes and a clear bit; empty text has no
// bytes and a set bit. A memo stays in the row when it is at most 64 bytes and the row
// has room for it; otherwise it goes to long-value pages.
class RowEncoder {
 public:
  RowEncoder(const jet::Format& format, const TableLayout& layout, LongValueWriter& longValues);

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
  void AppendWord(Bytes& row, std::size_t value) const;

  const jet::Format& format_;
  const TableLayout& layout_;
  LongValueWriter& longValues_;
};

}  // namespace zv::mdbgen
