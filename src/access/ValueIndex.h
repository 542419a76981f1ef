#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// The rows of a table by a key made of one column's value, for selects on "column = value":
// each row chained to the next one whose key falls in the same bucket, in table order. It
// holds no keys, only row numbers and hashes (a dozen bytes a row), so a row it names may
// rarely hold another key: the select checks every row it reads.
class ValueIndex {
 public:
  // `keyOf` gives a row's key, nullopt for a row no key finds.
  ValueIndex(std::size_t rows, const std::function<std::optional<std::string>(std::size_t)>& keyOf);

  // The rows that may have `key`, in table order: every row that has it.
  std::vector<std::size_t> Find(std::string_view key) const;

 private:
  // Row numbers are kept plus one; 0 ends a chain. An Access file ends at 2 GB, well
  // before its rows outnumber 32 bits.
  std::vector<std::uint32_t> heads_;   // per bucket: its first row
  std::vector<std::uint32_t> next_;    // per row: the next row of its bucket
  std::vector<std::uint32_t> hashes_;  // per row: its key's hash, passing over other keys of the bucket
};

}  // namespace zv
