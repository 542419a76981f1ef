#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "access/jet/PageFile.h"
#include "access/jet/TableDefinition.h"

namespace zv::jet {

// Cracks a table's rows: the column count first, the fixed columns after it, the variable
// ones after those, and from the row's end backwards the null mask (one bit per column
// number, set when there is a value; a Boolean's value itself), the count of variable
// columns and their offsets (Jet 4: two bytes each; Jet 3: one byte each, with a table of
// the entries at which the offsets pass each 256-byte boundary).
class RowDecoder {
 public:
  RowDecoder(const PageFile& file, const TableDefinition& table) : file_(file), table_(table) {}

  // The row's cells marked in `read` into `row`, the others null. Damaged when an offset or
  // length in the row points outside it.
  void Decode(const std::uint8_t* bytes, std::size_t size, const std::vector<bool>& read, Row& row) const;

 private:
  struct Layout {
    unsigned columns = 0;  // the column count the row was written with
    std::size_t maskAt = 0;
    std::vector<std::size_t> offsets;  // where each variable column begins, then where the last ends
    std::size_t fixedEnd = 0;
  };
  const Layout& ReadLayout(const std::uint8_t* bytes, std::size_t size) const;
  void ReadJet3Offsets(const std::uint8_t* bytes, std::size_t size, std::size_t countAt, Layout& layout) const;
  Value Column(const ColumnDefinition& column, const std::uint8_t* bytes, const Layout& layout) const;
  Value Cell(const ColumnDefinition& column, const std::uint8_t* p, std::size_t size) const;
  Value Text(const std::uint8_t* p, std::size_t size) const;

  const PageFile& file_;
  const TableDefinition& table_;
  mutable Layout layout_;  // its room reused from row to row
};

}  // namespace zv::jet
