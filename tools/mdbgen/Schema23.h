#pragma once

#include <string_view>
#include <vector>

#include "mdbgen/JetDatabase.h"

// The tables of the 2.3 personal edition database, with every column the upgrade reads.
namespace zv::mdbgen {

// Reference tables first, then goods, customers, orders, stock bills and the rest; no rows.
std::vector<JetTable> Schema23Tables();

// The table of that name; throws std::out_of_range when the database has none.
JetTable& FindTable(JetDatabase& database, std::string_view name);
const JetTable& FindTable(const JetDatabase& database, std::string_view name);

}  // namespace zv::mdbgen
