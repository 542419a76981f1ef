#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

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

  // The answered columns of the first row whose compared columns equal `values` (a text or
  // an int64 each, in the shape's order), or nothing; `read` fills the shape's rows when
  // they are not held.
  std::optional<Row> First(const Shape& shape, const std::vector<Value>& values, const Reader& read);
  // A row is inserted, updated or deleted (called from the pre-update hook).
  void Change(sqlite3* db, int op, const char* table, sqlite3_int64 oldRow, sqlite3_int64 newRow);
  // Drops what is held, to be read again: after a write that was rolled back.
  void Forget() { tables_.clear(); }

 private:
  struct Entry {
    sqlite3_int64 row;
    Row answers;
  };
  struct Index {
    Shape shape;
    std::unordered_map<std::string, std::vector<Entry>> rows;  // by key, rowids ascending
    void Add(const std::vector<sqlite3_value*>& values, sqlite3_int64 row);
    void Remove(const std::vector<sqlite3_value*>& values, sqlite3_int64 row);
  };

  std::unordered_map<std::string, std::vector<Index>> tables_;
};

}  // namespace zv
