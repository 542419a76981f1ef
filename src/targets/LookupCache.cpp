// Debian's SQLite has the pre-update hook built in; its header declares it only when asked.
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>

#include "targets/LookupCache.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "targets/ServerCollation.h"
#include "targets/SqliteStatement.h"

namespace zv {
namespace {

void AppendText(std::string& key, std::string_view text) {
  std::string folded = ServerTextKey(text);
  auto size = static_cast<std::uint32_t>(folded.size());
  key += 't';
  key.append(reinterpret_cast<const char*>(&size), sizeof size);
  key += folded;
}

void AppendNumber(std::string& key, std::int64_t number) {
  key += 'i';
  key.append(reinterpret_cast<const char*>(&number), sizeof number);
}

// The key of a stored row: nothing when a compared value equals no value asked for (NULL,
// or what is not a whole number where one is compared).
std::optional<std::string> StoredKey(const LookupCache::Shape& shape, const std::vector<sqlite3_value*>& values) {
  std::string key;
  for (std::size_t i = 0; i < shape.compared.size(); ++i) {
    sqlite3_value* value = values[i];
    int type = sqlite3_value_type(value);
    if (type == SQLITE_NULL) return std::nullopt;
    if (shape.comparedAsText[i]) {
      auto text = reinterpret_cast<const char*>(sqlite3_value_text(value));
      AppendText(key, {text, static_cast<std::size_t>(sqlite3_value_bytes(value))});
    } else if (type == SQLITE_INTEGER) {
      AppendNumber(key, sqlite3_value_int64(value));
    } else if (double real = sqlite3_value_double(value); type == SQLITE_FLOAT && std::trunc(real) == real &&
                                                          std::abs(real) < 9.2e18) {
      AppendNumber(key, static_cast<std::int64_t>(real));
    } else {
      return std::nullopt;
    }
  }
  return key;
}

std::string AskedKey(const LookupCache::Shape& shape, const std::vector<Value>& values) {
  std::string key;
  for (std::size_t i = 0; i < shape.compared.size(); ++i) {
    if (shape.comparedAsText[i]) AppendText(key, std::get<std::string>(values[i]));
    else AppendNumber(key, std::get<std::int64_t>(values[i]));
  }
  return key;
}

// The values the hook shows of a row, old or new, in the shape's order.
template <class Get>
std::vector<sqlite3_value*> HookValues(const LookupCache::Shape& shape, Get get) {
  std::vector<sqlite3_value*> values;
  for (const std::vector<int>* columns : {&shape.compared, &shape.answered}) {
    for (int column : *columns) {
      sqlite3_value* value = nullptr;
      if (get(column, &value) != SQLITE_OK) value = nullptr;
      values.push_back(value);
    }
  }
  return values;
}

bool AllPresent(const std::vector<sqlite3_value*>& values) {
  return std::all_of(values.begin(), values.end(), [](sqlite3_value* v) { return v != nullptr; });
}

}  // namespace

void LookupCache::Index::Add(const std::vector<sqlite3_value*>& values, sqlite3_int64 row) {
  std::optional<std::string> key = StoredKey(shape, values);
  if (!key) return;
  Entry entry{row, {}};
  for (std::size_t i = 0; i < shape.answered.size(); ++i) {
    entry.answers.push_back(ReadSqliteValue(values[shape.compared.size() + i], shape.answerColumns[i]));
  }
  std::vector<Entry>& held = rows[*key];
  auto at = std::upper_bound(held.begin(), held.end(), row, [](sqlite3_int64 r, const Entry& e) { return r < e.row; });
  held.insert(at, std::move(entry));
}

void LookupCache::Index::Remove(const std::vector<sqlite3_value*>& values, sqlite3_int64 row) {
  std::optional<std::string> key = StoredKey(shape, values);
  if (!key) return;
  auto found = rows.find(*key);
  if (found == rows.end()) return;
  std::vector<Entry>& held = found->second;
  std::erase_if(held, [&](const Entry& e) { return e.row == row; });
  if (held.empty()) rows.erase(found);
}

std::optional<Row> LookupCache::First(const Shape& shape, const std::vector<Value>& values, const Reader& read) {
  std::vector<Index>& indexes = tables_[shape.table];
  auto held = std::find_if(indexes.begin(), indexes.end(), [&](const Index& i) { return i.shape == shape; });
  if (held == indexes.end()) {
    Index fresh{shape, {}};
    read([&](sqlite3_int64 row, const std::vector<sqlite3_value*>& rowValues) { fresh.Add(rowValues, row); });
    held = indexes.insert(indexes.end(), std::move(fresh));
  }
  auto found = held->rows.find(AskedKey(shape, values));
  if (found == held->rows.end()) return std::nullopt;
  return found->second.front().answers;
}

void LookupCache::Change(sqlite3* db, int op, const char* table, sqlite3_int64 oldRow, sqlite3_int64 newRow) {
  auto found = tables_.find(table);
  if (found == tables_.end()) return;
  for (Index& index : found->second) {
    std::vector<sqlite3_value*> old, fresh;
    if (op != SQLITE_INSERT) {
      old = HookValues(index.shape, [&](int c, sqlite3_value** v) { return sqlite3_preupdate_old(db, c, v); });
    }
    if (op != SQLITE_DELETE) {
      fresh = HookValues(index.shape, [&](int c, sqlite3_value** v) { return sqlite3_preupdate_new(db, c, v); });
    }
    if (!AllPresent(old) || !AllPresent(fresh)) {
      tables_.erase(found);  // a row it cannot see: the table is read again when asked
      return;
    }
    if (!old.empty()) index.Remove(old, oldRow);
    if (!fresh.empty()) index.Add(fresh, newRow);
  }
}

}  // namespace zv
