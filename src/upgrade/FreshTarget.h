#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace zv {

// A table of a freshly created 3.0 database: its columns and the rows the installation puts in.
struct FreshTable {
  std::string name;
  std::vector<std::string> columns;
  std::int64_t presetRows = 0;
};

// The tables of a 3.0 database as the built-in schema creates them, by lower-case name;
// worked out once, in memory.
const std::map<std::string, FreshTable>& FreshTargetTables();

}  // namespace zv
