#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "targets/LookupCache.h"
#include "toolkit/Connection.h"
#include "toolkit/SqlText.h"

namespace zv {

// The lookups of a connection that holds its database for a run, answered from memory (a
// LookupCache) where the database compares texts as the program does: each lookup table is
// read once; the rows the connection inserts are added to it; after any other write into a
// table it is read again when next asked, and after a rollback every table is.
class HeldLookups {
 public:
  explicit HeldLookups(Connection& connection) : connection_(connection) {}
  // From now on lookups are held, if the database's collation (its name) is the 3.0
  // server's, which ServerTextKey reproduces; otherwise the database goes on answering them.
  void Hold(std::string_view collation);
  // The answer of the lookup from memory; nothing when it is not held and SQL must answer.
  std::optional<ResultSet> First(const std::string& table, const std::string& columns,
                                 const std::vector<ColumnEquals>& conditions);
  // The connection inserted a row with the program's own insert text ("insert into [T]
  // ([c1], [c2]) values (?, ?)" or "insert into [T] default values"): the cells of `row`
  // that `picked` marks, in the order of its columns.
  void Inserted(const std::string& sql, const Row& row, const std::vector<char>& picked);
  // Any other write: the table it names (every table when it names none clearly) is read
  // again when next asked.
  void Written(const std::string& sql);
  // Drops what is held, to be read again: after a rollback.
  void Forget() { cache_.Forget(); }
 private:
  // An insert text: its table, for each column of the table which of its values fills it
  // (-1: none, the database gives the column its default), and how many values it takes.
  struct InsertText {
    const TableInfo* table;
    std::vector<int> valueOf;
    std::size_t values;
  };

  const InsertText* InsertOf(const std::string& sql);
  void Read(const TableInfo& table, const LookupCache::Shape& shape, const LookupCache::AddRow& add);
  bool AddInserted(LookupCache::Index& index, const InsertText& insert, const Row& row, std::int64_t number);

  Connection& connection_;
  bool held_ = false;
  LookupCache cache_;
  LookupShapes shapes_;
  std::unordered_map<std::string, std::optional<InsertText>, StatementTextHash> inserts_;
  std::int64_t nextRow_ = 0;           // rows read or inserted later come later
  std::vector<std::size_t> pickedAt_;  // where the row in hand keeps its n-th value
  std::vector<const Value*> cells_;    // the cells of the row in hand, in an index's order
};

}  // namespace zv
