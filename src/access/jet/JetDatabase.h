#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/Connection.h"

namespace zv::jet {

// Where a row lives in the file: its data page and its slot in that page's row table. It
// stays valid while the file is open, so an index can hold it instead of the row.
struct RowLocation {
  std::uint32_t page = 0;
  std::uint16_t slot = 0;
  friend bool operator==(const RowLocation&, const RowLocation&) = default;
};

// One user table of an open Access file, read straight from the file's pages.
class JetTable {
 public:
  virtual ~JetTable() = default;

  // The columns as the record-set layer knows them, and the rows the definition counts.
  virtual const TableInfo& Info() const = 0;
  // The next live row in page order into `row` (its room reused), with only the columns
  // marked in `read` decoded and the others null; false after the last row. A row that
  // moved to another page is read where it lives now, once. Error naming the table and the
  // row when a page, offset or length read from the file points outside its place.
  virtual bool Next(const std::vector<bool>& read, Row& row, RowLocation* where = nullptr) = 0;
  // Starts the walk again from the first row.
  virtual void Rewind() = 0;
  // A row Next handed out before, decoded again.
  virtual void ReadAt(RowLocation where, const std::vector<bool>& read, Row& row) = 0;
};

// An Access file (Jet 3 or Jet 4) opened read-only, once its header has shown it to be a
// Jet database with unencrypted pages whose database password is the one given.
class JetDatabase {
 public:
  virtual ~JetDatabase() = default;

  static std::unique_ptr<JetDatabase> Open(const std::string& path, const std::string& password);

  // The user tables (system and hidden ones left out), in catalog order.
  virtual std::vector<std::string> TableNames() const = 0;
  // A user table by name without regard to case; Error when there is none.
  virtual std::unique_ptr<JetTable> OpenTable(const std::string& name) const = 0;
};

}  // namespace zv::jet
