#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "access/jet/JetDatabase.h"
#include "access/jet/PageFile.h"
#include "access/jet/RowDecoder.h"
#include "access/jet/TableDefinition.h"

namespace zv::jet {

// A table walked page by page in the order of its usage map, its rows cracked where they lie.
class TableReader final : public JetTable {
 public:
  TableReader(std::shared_ptr<const PageFile> file, TableDefinition definition);
  TableReader(const TableReader&) = delete;  // the decoder refers to the definition held here
  TableReader& operator=(const TableReader&) = delete;

  const TableInfo& Info() const override { return info_; }
  bool Next(const std::vector<bool>& read, Row& row, RowLocation* where = nullptr) override;
  void Rewind() override;
  void ReadAt(RowLocation where, const std::vector<bool>& read, Row& row) override;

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
