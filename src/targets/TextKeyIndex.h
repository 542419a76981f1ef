#pragma once

#include <sqlite3.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zv {

// Which rows of a table hold a text, as the 3.0 server compares texts: for each text column
// a lookup asked about, the rows by the server's key of their text (ServerTextKey), read
// once and then kept in step with every row the connection writes (a pre-update hook shows
// each one). The file declares no collation, so its own indexes cannot answer such lookups.
class TextKeyIndex {
 public:
  // Takes one row of a column: its rowid and its text.
  using AddRow = std::function<void(sqlite3_int64, std::string_view)>;
  // Hands every row of a column that holds a text to `add`.
  using Reader = std::function<void(const AddRow& add)>;

  // The lowest rowid of the table (as the schema names it) whose column (its position)
  // holds `text`, or nothing; `read` fills the column's index when it is not held.
  std::optional<sqlite3_int64> FirstRow(const std::string& table, int column, std::string_view text,
                                        const Reader& read);
  // A row is inserted, updated or deleted (called from the pre-update hook).
  void Change(sqlite3* db, int op, const char* table, sqlite3_int64 oldRow, sqlite3_int64 newRow);
  // Drops what is held, to be read again: after a write that was rolled back.
  void Forget() { tables_.clear(); }

 private:
  struct Column {
    int position;
    std::unordered_map<std::string, std::vector<sqlite3_int64>> rows;  // by key, rowids ascending
    void Add(std::string_view text, sqlite3_int64 row);
    void Remove(std::string_view text, sqlite3_int64 row);
  };

  std::unordered_map<std::string, std::vector<Column>> tables_;
};

}  // namespace zv
