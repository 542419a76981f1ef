#include "access/ValueIndex.h"

#include <bit>

namespace zv {
namespace {

std::uint32_t Hash(std::string_view key) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key)); }

}  // namespace

ValueIndex::ValueIndex(std::size_t rows, const std::function<std::optional<std::string>(std::size_t)>& keyOf)
    : heads_(std::bit_ceil(rows | 1)), next_(rows), hashes_(rows) {
  std::size_t mask = heads_.size() - 1;
  for (std::size_t row = rows; row-- > 0;) {  // backwards, so that each chain runs forwards
    std::optional<std::string> key = keyOf(row);
    if (!key) continue;
    hashes_[row] = Hash(*key);
    std::uint32_t& head = heads_[hashes_[row] & mask];
    next_[row] = head;
    head = static_cast<std::uint32_t>(row + 1);
  }
}

std::vector<std::size_t> ValueIndex::Find(std::string_view key) const {
  std::uint32_t hash = Hash(key);
  std::vector<std::size_t> rows;
  for (std::uint32_t link = heads_[hash & (heads_.size() - 1)]; link != 0; link = next_[link - 1]) {
    if (hashes_[link - 1] == hash) rows.push_back(link - 1);
  }
  return rows;
}

}  // namespace zv
