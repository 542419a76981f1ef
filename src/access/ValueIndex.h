#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/jet/JetDatabase.h"

namespace zv {

// The rows of a table by a key made of one column's value, for selects on "column = value":
// each row chained to the next one whose key falls in the same bucket, in table order. It
// holds no keys and no rows, only where each row lives and its key's hash (fourteen bytes
// a row), so a row it names may rarely hold another key: the select checks every row it
// reads.
class ValueIndex {
 public:
  // One walk through `table` and its `rows` rows, decoding only `column`; `keyOf` gives a
  // cell's key, nullopt for a cell no key finds.
  ValueIndex(jet::JetTable& table, std::size_t column, std::size_t rows,
             const std::function<std::optional<std::string>(const Value&)>& keyOf);

  // Where the rows live that may have `key`, in table order: every row that has it.
  std::vector<jet::RowLocation> Find(std::string_view key) const;

 private:
  // Entries are kept plus one; 0 ends a chain. An Access file ends at 2 GB, well before
  // its rows outnumber 32 bits.
  std::vector<std::uint32_t> heads_;   // per bucket: its first entry
  std::vector<std::uint32_t> next_;    // per entry: the next entry of its bucket
  std::vector<std::uint32_t> hashes_;  // per entry: its key's hash, passing over other keys of the bucket
  std::vector<std::uint32_t> pages_;   // per entry: its row's data page
  std::vector<std::uint16_t> slots_;   // per entry: its row's slot on that page
};

}  // namespace zv
