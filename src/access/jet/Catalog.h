#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "access/jet/PageFile.h"

namespace zv::jet {

struct CatalogTable {
  std::string name;
  std::uint32_t page = 0;  // where its definition begins
};

// The user tables MSysObjects (the table whose definition is page 2) lists, in its row
// order: local tables that are neither system tables nor hidden ones, whatever their names.
std::vector<CatalogTable> ReadCatalog(const std::shared_ptr<const PageFile>& file);

}  // namespace zv::jet
