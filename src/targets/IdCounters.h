#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "toolkit/TextKeyHash.h"

namespace zv {

// What G_GetSysID needs to know of an id column, held in memory once read: the highest id
// handed out for it or present in it. Every row this connection inserts raises it (a
// pre-update hook sees each row), and a delete of a row, or an update of its id, drops it
// so that it is read again: the ids come out as reading the column's max() each time would
// give them, without that read.
class IdCounters {
 public:
  // `watchRows` starts the connection's pre-update hook, which then calls Change.
  explicit IdCounters(std::function<void()> watchRows);
  IdCounters(const IdCounters&) = delete;
  IdCounters& operator=(const IdCounters&) = delete;

  // The highest id of the table's column (its position in the table), from `read` when it
  // is not held.
  std::int64_t Highest(const std::string& table, int column, const std::function<std::int64_t()>& read);
  // An id was handed out.
  void Raise(const std::string& table, int column, std::int64_t id);
  // A row is inserted, updated or deleted (called from the pre-update hook).
  void Change(sqlite3* db, int op, const char* table);

 private:
  struct Counter {
    int column;
    std::int64_t highest;
  };

  Counter* Find(const std::string& table, int column);

  std::function<void()> watchRows_;
  std::unordered_map<std::string, std::vector<Counter>, TextKeyHash, std::equal_to<>> counters_;  // by table, as the schema names it
};

}  // namespace zv
