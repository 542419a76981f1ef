#include "access/ValueIndex.h"

#include <bit>

namespace zv {
namespace {

std::uint32_t Hash(std::string_view key) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key)); }

}  // namespace

ValueIndex::ValueIndex(jet::JetTable& table, std::size_t column, std::size_t rows,
                       const std::function<std::optional<std::string>(const Value&)>& keyOf) {
  hashes_.reserve(rows);
  pages_.reserve(rows);
  slots_.reserve(rows);
  std::vector<bool> read(table.Info().columns.size(), false);
  read.at(column) = true;
  Row row;
  jet::RowLocation where;
  table.Rewind();
  while (table.Next(read, row, &where)) {
    std::optional<std::string> key = keyOf(row[column]);
    if (!key) continue;
    hashes_.push_back(Hash(*key));
    pages_.push_back(where.page);
    slots_.push_back(where.slot);
  }
  heads_.assign(std::bit_ceil(hashes_.size() | 1), 0);
  next_.assign(hashes_.size(), 0);
  std::size_t mask = heads_.size() - 1;
  for (std::size_t entry = hashes_.size(); entry-- > 0;) {  // backwards, so that each chain runs forwards
    std::uint32_t& head = heads_[hashes_[entry] & mask];
    next_[entry] = head;
    head = static_cast<std::uint32_t>(entry + 1);
  }
}

std::vector<jet::RowLocation> ValueIndex::Find(std::string_view key) const {
  std::uint32_t hash = Hash(key);
  std::vector<jet::RowLocation> rows;
  for (std::uint32_t link = heads_[hash & (heads_.size() - 1)]; link != 0; link = next_[link - 1]) {
    if (hashes_[link - 1] == hash) rows.push_back({pages_[link - 1], slots_[link - 1]});
  }
  return rows;
}

}  // namespace zv
