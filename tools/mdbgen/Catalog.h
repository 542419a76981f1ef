#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JetFormat.h"
#include "TableLayout.h"
#include "toolkit/DateTime.h"
#include "toolkit/Value.h"

// MSysObjects, the catalog through which readers find the tables. Its definition is always
// on page 2; its columns are the ones Access gives it, of which readers use Id (the table
// definition page), Name, Type (1 = table), Flags (system objects have 0x80000000 or 0x2
// set) and LvProp (properties, NULL here).
namespace zv::mdbgen {

inline constexpr std::uint32_t kCatalogPage = 2;

struct CatalogEntry {
  std::string name;
  std::uint32_t definitionPage = 0;
  bool system = false;
};

TableLayout CatalogLayout(const jet::Format& format);

// The rows Access starts a catalog with (the Tables, Databases and Relationships
// containers, and MSysObjects itself), then one row per user table.
std::vector<Row> CatalogRows(const std::vector<CatalogEntry>& tables, DateTime created);

}  // namespace zv::mdbgen
