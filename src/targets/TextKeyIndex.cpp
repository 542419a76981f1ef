// Debian's SQLite has the pre-update hook built in; its header declares it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "targets/TextKeyIndex.h"

#include <algorithm>

#include "targets/ServerCollation.h"

namespace zv {
namespace {

// The text of a value the hook hands over; nothing for NULL, which equals no text.
std::optional<std::string_view> TextOf(sqlite3_value* value) {
  if (!value || sqlite3_value_type(value) == SQLITE_NULL) return std::nullopt;
  auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // The length is asked for after the text, because sqlite3_value_text may convert the value and
  // the count must be that of the converted form. The view points into SQLite's memory, so it must
  // be used before the value is gone.
  return std::string_view(text, static_cast<std::size_t>(sqlite3_value_bytes(value)));
}

}  // namespace

void TextKeyIndex::Column::Add(std::string_view text, sqlite3_int64 row) {
  std::vector<sqlite3_int64>& held = rows[ServerTextKey(text)];
  // Keeps the rowids ascending, which lets FirstRow take the front one as the lowest.
  held.insert(std::upper_bound(held.begin(), held.end(), row), row);
}

void TextKeyIndex::Column::Remove(std::string_view text, sqlite3_int64 row) {
  auto found = rows.find(ServerTextKey(text));
  if (found == rows.end()) return;
  std::vector<sqlite3_int64>& held = found->second;
  auto at = std::lower_bound(held.begin(), held.end(), row);
  if (at != held.end() && *at == row) held.erase(at);
  // No key stays with an empty list, since FirstRow calls front() on whatever it finds.
  if (held.empty()) rows.erase(found);
}

std::optional<sqlite3_int64> TextKeyIndex::FirstRow(const std::string& table, int column, std::string_view text,
                                                    const Reader& read) {
  std::vector<Column>& columns = tables_[table];
  auto held = std::find_if(columns.begin(), columns.end(), [&](const Column& c) { return c.position == column; });
  if (held == columns.end()) {
    Column fresh{column, {}};
    // The column is filled before it is stored, so a read that throws leaves no half-filled index
    // behind to be trusted later.
    read([&](sqlite3_int64 row, std::string_view value) { fresh.Add(value, row); });
    held = columns.insert(columns.end(), std::move(fresh));
  }
  auto found = held->rows.find(ServerTextKey(text));
  if (found == held->rows.end()) return std::nullopt;
  return found->second.front();
}

void TextKeyIndex::Change(sqlite3* db, int op, const char* table, sqlite3_int64 oldRow, sqlite3_int64 newRow) {
  auto found = tables_.find(table);
  // A table no lookup has asked about needs no upkeep: a later lookup reads it as it then stands.
  if (found == tables_.end()) return;
  for (Column& column : found->second) {
    sqlite3_value* value = nullptr;
    // An update passes through both branches: the old text leaves under the old rowid and the new
    // one enters under the new rowid, so a row that moves from 5 to 9 is followed even if its text
    // stays the same.
    if (op != SQLITE_INSERT && sqlite3_preupdate_old(db, column.position, &value) == SQLITE_OK) {
      if (auto text = TextOf(value)) column.Remove(*text, oldRow);
    }
    if (op != SQLITE_DELETE && sqlite3_preupdate_new(db, column.position, &value) == SQLITE_OK) {
      if (auto text = TextOf(value)) column.Add(*text, newRow);
    }
  }
}

}  // namespace zv
