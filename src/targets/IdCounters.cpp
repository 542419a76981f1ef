#include "targets/IdCounters.h"

#include <sqlite3.h>

#include <algorithm>
#include <utility>

namespace zv {
namespace {

// The integer in a value the hook hands over, if it holds one.
bool IntegerOf(sqlite3_value* value, std::int64_t& out) {
  if (!value || sqlite3_value_numeric_type(value) != SQLITE_INTEGER) return false;
  out = sqlite3_value_int64(value);
  return true;
}

}  // namespace

IdCounters::IdCounters(std::function<void()> watchRows) : watchRows_(std::move(watchRows)) {}

IdCounters::Counter* IdCounters::Find(const std::string& table, int column) {
  auto found = counters_.find(table);
  if (found == counters_.end()) return nullptr;
  auto counter = std::find_if(found->second.begin(), found->second.end(),
                              [&](const Counter& c) { return c.column == column; });
  return counter == found->second.end() ? nullptr : &*counter;
}

std::int64_t IdCounters::Highest(const std::string& table, int column, const std::function<std::int64_t()>& read) {
  if (Counter* counter = Find(table, column)) return counter->highest;
  std::int64_t highest = read();
  // Watching rows only from here on leaves "delete from" its quick way of emptying a table
  // until then (it has no rows to show a hook).
  watchRows_();
  counters_[table].push_back({column, highest});
  return highest;
}

void IdCounters::Raise(const std::string& table, int column, std::int64_t id) {
  if (Counter* counter = Find(table, column)) counter->highest = std::max(counter->highest, id);
}

void IdCounters::Change(sqlite3* db, int op, const char* table) {
  auto found = counters_.find(std::string_view(table));
  if (found == counters_.end()) return;
  for (Counter& counter : found->second) {
    sqlite3_value* before = nullptr;
    sqlite3_value* after = nullptr;
    std::int64_t oldId = 0, newId = 0;
    if (op != SQLITE_INSERT) sqlite3_preupdate_old(db, counter.column, &before);
    if (op != SQLITE_DELETE) sqlite3_preupdate_new(db, counter.column, &after);
    bool hadId = IntegerOf(before, oldId);
    bool hasId = IntegerOf(after, newId);
    bool idLeaves = op == SQLITE_DELETE || (op == SQLITE_UPDATE && (hadId != hasId || oldId != newId));
    if (idLeaves && hadId) {
      counters_.erase(found);  // read again on the next call
      return;
    }
    if (hasId) counter.highest = std::max(counter.highest, newId);
  }
}

}  // namespace zv
