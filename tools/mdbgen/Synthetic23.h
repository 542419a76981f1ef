#pragma once

#include <cstdint>

#include "mdbgen/JetDatabase.h"

namespace zv::mdbgen {

// A large 2.3 database of a busy shop, password "pelmur", for timing the upgrade: `orders`
// orders with about three goods lines and two log lines each, a customer for every three
// orders, max(50, orders / 50) goods, and the other tables in proportion. Every reference
// finds its row. The same arguments always give the same data.
JetDatabase MakeSynthetic23(int orders, std::uint32_t seed = 1);

}  // namespace zv::mdbgen
