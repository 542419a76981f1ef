#pragma once

#include <string>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

// A 2.3 table and the columns the tasks read from it.
struct SourceTableReads {
  const char* table;
  std::vector<const char*> columns;
};

// Every 2.3 table and column the twelve tasks read, in the order the tasks read them.
extern const std::vector<SourceTableReads> kSourceReads;

// What the 2.3 file lacks of kSourceReads, one Chinese line each: a table that is missing
// or cannot be read whole (fewer rows than its definition holds), a column that is missing.
// Every table is read once here, before anything is written.
std::vector<std::string> FindSourceGaps(Connection& source);

}  // namespace zv
