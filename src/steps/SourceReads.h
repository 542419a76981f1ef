#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

// A 2.3 table, what the owner calls its records, and the columns the tasks read from it.
struct SourceTableReads {
  const char* table;
  const char* words;  // "订单"
  std::vector<const char*> columns;
};

// What the owner calls the records of a 2.3 table the tasks read ("订单" for kx_Trade);
// nothing for any other table.
const char* OwnerWordsFor(std::string_view table);

// Every 2.3 table and column the twelve tasks read, in the order the tasks read them.
extern const std::vector<SourceTableReads> kSourceReads;

// What the 2.3 file lacks of kSourceReads, one Chinese line each: a table that is missing
// or cannot be read whole (fewer rows than its definition holds), a column that is missing.
// Every table is read once here, before anything is written.
std::vector<std::string> FindSourceGaps(Connection& source);

}  // namespace zv
