#include "access/ValueIndex.h"

#include <algorithm>
#include <bit>
#include <utility>

#include "toolkit/Error.h"

namespace zv {
namespace {

// A slot is below 4,096 (each takes two bytes of a page of 4 KiB at most); a page number
// below 2^20 covers 4 GiB of 4 KiB pages, twice the largest Access file.
constexpr unsigned kSlotBits = 12;
constexpr std::uint32_t kPageLimit = std::uint32_t{1} << (32 - kSlotBits);

std::uint32_t Hash(std::string_view key) { return static_cast<std::uint32_t>(std::hash<std::string_view>{}(key)); }

std::uint32_t Pack(jet::RowLocation where, const std::string& table) {
  if (where.page >= kPageLimit || where.slot >= (1u << kSlotBits)) {
    throw Error("2.3数据库的 " + table + " 有一行位于第" + std::to_string(where.page) +
                "页，超出了Access文件的大小上限：Access文件已损坏，请先用Access的“压缩和修复数据库”修复它，再升级");
  }
  return where.page << kSlotBits | where.slot;
}

jet::RowLocation Unpack(std::uint64_t entry) {
  const auto packed = static_cast<std::uint32_t>(entry);
  return {packed >> kSlotBits, static_cast<std::uint16_t>(packed & ((1u << kSlotBits) - 1))};
}

// Sorts by the hash alone, keeping the table order of equal hashes: two stable counting
// passes over its 16-bit halves, through a second array as large.
void SortByHashStably(std::vector<std::uint64_t>& entries) {
  std::vector<std::uint64_t> spare(entries.size());
  for (unsigned shift : {32u, 48u}) {
    std::vector<std::size_t> starts(std::size_t{1} << 16, 0);
    for (std::uint64_t entry : entries) ++starts[entry >> shift & 0xFFFF];
    std::size_t position = 0;
    for (std::size_t& start : starts) position += std::exchange(start, position);
    for (std::uint64_t entry : entries) spare[starts[entry >> shift & 0xFFFF]++] = entry;
    entries.swap(spare);
  }
}

// Sorts whole entries in place: each moved into the run of its hash's top 16 bits, then
// each run sorted. Where the rows' places rise in table order, this keeps that order
// among equal hashes without a second array.
void SortInPlace(std::vector<std::uint64_t>& entries) {
  auto digit = [](std::uint64_t entry) { return static_cast<std::size_t>(entry >> 48); };
  std::vector<std::size_t> ends(std::size_t{1} << 16, 0);
  for (std::uint64_t entry : entries) ++ends[digit(entry)];
  std::vector<std::size_t> next(ends.size());
  std::size_t position = 0;
  for (std::size_t run = 0; run < ends.size(); ++run) {
    next[run] = position;
    position += ends[run];
    ends[run] = position;
  }
  for (std::size_t run = 0, begin = 0; run < ends.size(); begin = ends[run++]) {
    for (std::size_t i = next[run]; i < ends[run]; i = ++next[run]) {
      for (std::size_t home = digit(entries[i]); home != run; home = digit(entries[i])) {
        std::swap(entries[i], entries[next[home]++]);
      }
    }
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(begin), entries.begin() + static_cast<std::ptrdiff_t>(ends[run]));
  }
}

}  // namespace

ValueIndex::ValueIndex(const std::string& table, std::size_t rows, const std::function<void(const Add& add)>& walk) {
  entries_.reserve(rows);
  bool rising = true;  // each row's packed place above the one before: true of pages walked in file order
  std::uint32_t last = 0;
  walk([&](std::string_view key, jet::RowLocation where) {
    const std::uint32_t place = Pack(where, table);
    rising = rising && (entries_.empty() || place > last);
    last = place;
    entries_.push_back(std::uint64_t{Hash(key)} << 32 | place);
  });
  if (rising) {
    SortInPlace(entries_);
  } else {
    SortByHashStably(entries_);
  }
  // A short search within the run of the top bits instead of a long one through them all.
  const unsigned bits = std::bit_width(entries_.size() / 4);
  shift_ = 32 - bits;
  starts_.assign((std::size_t{1} << bits) + 1, 0);
  for (std::uint64_t entry : entries_) ++starts_[(entry >> 32 >> shift_) + 1];
  for (std::size_t i = 1; i < starts_.size(); ++i) starts_[i] += starts_[i - 1];
}

std::vector<jet::RowLocation> ValueIndex::Find(std::string_view key) const {
  const std::uint64_t hash = Hash(key);
  const std::size_t run = hash >> shift_;
  auto end = entries_.begin() + starts_[run + 1];
  auto first = std::lower_bound(entries_.begin() + starts_[run], end, hash << 32);
  std::vector<jet::RowLocation> rows;
  for (auto entry = first; entry != end && *entry >> 32 == hash; ++entry) rows.push_back(Unpack(*entry));
  return rows;
}

}  // namespace zv
