#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "access/jet/TableReader.h"

namespace zv {

// The rows of a table by a key made of one column's value, for selects on "column = value".
// It holds no keys and no rows, only each row's key hash and where the row lives, eight
// bytes a row in one array sorted by hash (rows of one hash in table order) and where each
// run of hashes sharing their top bits begins (a run for every two to four rows), so a row it
// names may rarely hold another key: the select checks every row it reads.
class ValueIndex {
 public:
  // Files one row under its key.
  using Add = std::function<void(std::string_view key, jet::RowLocation where)>;
  // The rows one walk through `table` (at most `rows` of them) hands to `add`, in table
  // order; a row without a key is not handed over.
  ValueIndex(const std::string& table, std::size_t rows, const std::function<void(const Add& add)>& walk);

  // Where the rows live that may have `key`, in table order: every row that has it.
  std::vector<jet::RowLocation> Find(std::string_view key) const;

 private:
  // Per row: its key's hash in the high half, its page and slot packed in the low half.
  std::vector<std::uint64_t> entries_;
  // Per value of a hash's top bits: the first entry whose hash has them; one more at the end.
  std::vector<std::uint32_t> starts_;
  unsigned shift_ = 32;  // a hash shifted right by this gives its top bits
};

}  // namespace zv
