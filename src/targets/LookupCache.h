#pragma once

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
// the connection writes, so that a lookup, found or not, asks the database nothing. Texts
// compare as the 3.0 server compares them (by their ServerTextKey), numbers as numbers; the
// first row is the one with the lowest row number.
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

  // The cells of one row in a shape's order (its compared columns, then its answered ones),
  // however the database hands them over.
  class RowCells {
   public:
    virtual ~RowCells() = default;
    // Appends a compared cell to `key` with AppendKeyText or AppendKeyNumber; false when it
    // equals no value asked for (NULL, or what is not a whole number where one is compared).
    virtual bool AppendKey(std::size_t cell, bool asText, std::string& key) const = 0;
    // An answered cell as a select of `column` reads it.
    virtual Value Answer(std::size_t cell, const ColumnInfo& column) const = 0;
  };
  static void AppendKeyText(std::string& key, std::string_view text);
  static void AppendKeyNumber(std::string& key, std::int64_t number);
  // A real that holds a whole number, as that number; false for any other real.
  static bool AppendKeyWholeReal(std::string& key, double real);

  // The rows of one shape, compact because a table may hold a million of them: the keys'
  // texts side by side in blocks, the rows and their answers in storage that never moves,
  // and an open-addressing table from a key's hash to the first of its rows.
  class Index {
   public:
    explicit Index(Shape shape) : shape_(std::move(shape)) {}
    const Shape& shape() const { return shape_; }
    void Add(const RowCells& cells, std::int64_t row);
    void Remove(const RowCells& cells, std::int64_t row);
    // The answers of the first row of the key, or nothing.
    std::optional<Row> First(std::string_view key) const;

   private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    struct Entry {
      std::int64_t row;
      std::uint32_t next;  // the key's next row by number, or kNone
      std::uint32_t block;
      std::uint32_t offset;
      std::uint32_t length;
    };
    // A slot holds a key hash's upper half and its first row's entry number plus one; 0 is
    // empty, and a key whose rows are all gone keeps its slot with kNone as its entry.
    using Slot = std::uint64_t;

    bool StoredKey(const RowCells& cells);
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

  // Takes one row of the table: its number (rows read later or written later have higher
  // ones) and its cells.
  using AddRow = std::function<void(std::int64_t, const RowCells&)>;
  // Hands every row of the table to `add`.
  using Reader = std::function<void(const AddRow& add)>;

  // The answered columns of the first row whose compared columns equal the values of
  // `conditions` (a text or an int64 each, in the shape's order), or nothing; `read` fills
  // the shape's rows when they are not held.
  std::optional<Row> First(const Shape& shape, const std::vector<ColumnEquals>& conditions, const Reader& read);
  // Keeps what is held of `table` in step with a row written into it: `follow(index)` brings
  // one of its indexes up to date, or answers false when it cannot see the row; then the
  // table is read again when next asked.
  template <class Follow>
  void Change(std::string_view table, Follow follow) {
    auto found = tables_.find(table);
    if (found == tables_.end()) return;
    for (Index& index : found->second) {
      if (!follow(index)) {
        recent_.Clear();
        tables_.erase(found);
        return;
      }
    }
  }
  // Drops what is held of a table (any case of its name), to be read again when asked.
  void Forget(std::string_view table);
  // Drops what is held, to be read again: after a write that was rolled back.
  void Forget() {
    recent_.Clear();
    tables_.clear();
  }

 private:
  std::unordered_map<std::string, std::vector<Index>, TextKeyHash, std::equal_to<>> tables_;
  std::string asked_;  // the key of the lookup in hand, in the memory of the last one
  // The indexes of the shapes asked for last, by the address of the caller's shape (and
  // still its equal); cleared whenever an index may move.
  RecentEntries<std::pair<const Shape*, Index*>, 8> recent_;
};

// The shapes of the lookups a connection is asked, worked out once for each table, select
// list, compared columns and kinds of value.
class LookupShapes {
 public:
  // How the cache would answer the lookup: every condition compares a text column with a
  // text or a whole-number column with a whole number, and the select list names columns
  // of the table. Nothing when it would not, so that SQL answers (or names the mistake).
  const std::optional<LookupCache::Shape>& Of(const TableInfo& table, const std::string& columns,
                                              const std::vector<ColumnEquals>& conditions);

 private:
  std::unordered_map<std::string, std::optional<LookupCache::Shape>> shapes_;
  std::string key_;  // built anew for every lookup, in the memory of the last
};

// The compared columns, then the answered ones, of a shape as a select list: "[c1], [c2]".
std::string ShapeSelectList(const TableInfo& table, const LookupCache::Shape& shape);

}  // namespace zv
