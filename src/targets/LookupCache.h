#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "toolkit/Connection.h"
#include "toolkit/RecentEntries.h"
#include "toolkit/TextKeyHash.h"
#include "toolkit/Value.h"

namespace zv {

// The answers of lookups ("the first row of a table whose columns equal these values"),
// held in memory for every row of the table: read once, then kept in step with every row
// the connection writes (a pre-update hook shows each one), so that a lookup, found or
// not, asks the database nothing. Texts compare as the 3.0 server compares them (by their
// ServerTextKey), numbers as numbers; the first row is the one with the lowest rowid.
class LookupCache {
 public:
  // One kind of lookup: the columns compared (positions in the table, each as text or as a
  // whole number) and the columns answered.
  struct Shape {
    std::string table;  // as the schema names it
    std::vector<int> compared;
    std::vector<bool> comparedAsText;
    std::vector<int> answered;
    std::vector<ColumnInfo> answerColumns;  // how each answered column reads
    bool operator==(const Shape& other) const {
      return table == other.table && compared == other.compared && comparedAsText == other.comparedAsText &&
             answered == other.answered;
    }
  };
  // Takes one row of the table: its rowid and the values of its compared columns, then of
  // its answered columns, in the shape's order.
  using AddRow = std::function<void(sqlite3_int64, const std::vector<sqlite3_value*>&)>;
  // Hands every row of the table to `add`.
  using Reader = std::function<void(const AddRow& add)>;

  // The answered columns of the first row whose compared columns equal the values of
  // `conditions` (a text or an int64 each, in the shape's order), or nothing; `read` fills
  // the shape's rows when they are not held.
  std::optional<Row> First(const Shape& shape, const std::vector<ColumnEquals>& conditions, const Reader& read);
  // A row is inserted, updated or deleted (called from the pre-update hook).
  void Change(sqlite3* db, int op, const char* table, sqlite3_int64 oldRow, sqlite3_int64 newRow);
  // Drops what is held, to be read again: after a write that was rolled back.
  void Forget() {
    recent_.Clear();
    tables_.clear();
  }

 private:
  // The rows of one shape, compact because a table may hold a million of them: the keys'
  // texts side by side in blocks, the rows and their answers in storage that never moves,
  // and an open-addressing table from a key's hash to the first of its rows.
  class Index {
   public:
    explicit Index(Shape shape) : shape_(std::move(shape)) {}
    const Shape& shape() const { return shape_; }
    void Add(const std::vector<sqlite3_value*>& values, sqlite3_int64 row);
    void Remove(const std::vector<sqlite3_value*>& values, sqlite3_int64 row);
    // The answers of the first row of the key, or nothing.
    std::optional<Row> First(std::string_view key) const;

   private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Entry {
      sqlite3_int64 row;
      std::uint32_t next;  // the key's next row by rowid, or kNone
      std::uint32_t block;
      std::uint32_t offset;
      std::uint32_t length;
    };
    // A slot holds a key hash's upper half and its first row's entry number plus one; 0 is
    // empty, and a key whose rows are all gone keeps its slot with kNone as its entry.
    using Slot = std::uint64_t;

    std::string_view KeyOf(const Entry& entry) const;
    // The slot of the key, or the empty slot where it would go.
    Slot& SlotOf(std::string_view key, std::uint64_t hash);
    const Slot* FindSlot(std::string_view key, std::uint64_t hash) const;
    std::uint32_t StoreKey(std::string_view key, std::uint32_t& block);
    void Grow();

    Shape shape_;
    std::deque<Entry> entries_;
    std::deque<Value> answers_;  // shape_.answered.size() per entry
    std::vector<std::string> blocks_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;  // slots not empty
    std::string key_;       // the key of the row in hand
  };

  std::unordered_map<std::string, std::vector<Index>, TextKeyHash, std::equal_to<>> tables_;
  std::string asked_;  // the key of the lookup in hand, in the memory of the last one
  // The indexes of the shapes asked for last, by the address of the caller's shape (and
  // still its equal); cleared whenever an index may move.
  RecentEntries<std::pair<const Shape*, Index*>, 8> recent_;
};

}  // namespace zv
