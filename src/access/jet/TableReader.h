#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "access/jet/PageFile.h"
#include "access/jet/RowDecoder.h"
#include "access/jet/TableDefinition.h"
#include "toolkit/Connection.h"

namespace zv::jet {

// Where a row lives in the file: its data page and its slot in that page's row table. It
// stays valid while the file is open, so an index can hold it instead of the row.
struct RowLocation {
  std::uint32_t page = 0;
  std::uint16_t slot = 0;
  friend bool operator==(const RowLocation&, const RowLocation&) = default;
};

// One user table of an open Access file, walked page by page in the order of its usage map,
// its rows cracked where they lie.
class TableReader {
 public:
  TableReader(std::shared_ptr<const PageFile> file, TableDefinition definition);
  TableReader(const TableReader&) = delete;  // the decoder refers to the definition held here
  TableReader& operator=(const TableReader&) = delete;

  // The columns as the record-set layer knows them, and the rows the definition counts.
  const TableInfo& Info() const { return info_; }
  // The next live row in page order into `row` (its room reused), with only the columns
  // marked in `read` decoded and the others null; false after the last row. A row that
  // moved to another page is read where it lives now, once. Error naming the table and the
  // row when a page, offset or length read from the file points outside its place.
  bool Next(const std::vector<bool>& read, Row& row, RowLocation* where = nullptr);
  // Starts the walk again from the first row.
  void Rewind();
  // A row Next handed out before, decoded again.
  void ReadAt(RowLocation where, const std::vector<bool>& read, Row& row);

 private:
  // The next live row's location; false after the last.
  bool Advance(RowLocation& location);
  // Decodes the live row at `location`.
  void DecodeAt(RowLocation location, const std::vector<bool>& read, Row& row) const;
  Page DataPage(std::uint32_t number) const;
  [[noreturn]] void ThrowDamaged(const std::string& what, RowLocation location, const std::string& row) const;

  std::shared_ptr<const PageFile> file_;
  TableDefinition definition_;
  TableInfo info_;
  RowDecoder decoder_;
  std::vector<std::uint32_t> pages_;
  std::size_t pageIndex_ = 0;
  Page page_;  // the page being walked; none before the first and between pages
  unsigned slot_ = 0;
  unsigned slots_ = 0;
  std::int64_t rowsRead_ = 0;
};

}  // namespace zv::jet
