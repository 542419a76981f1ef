#pragma once

#include <cstdint>
#include <vector>

#include "access/jet/PageFile.h"

namespace zv::jet {

// The pages a usage map marks, ascending, each once. The map is the row `pointer` points
// to (page above, row number in the low byte): type 0 holds a first page and a bitmap
// from it, type 1 the numbers of bitmap pages, each covering its stretch of the file.
// Damaged when the map or a page it marks lies outside the file.
std::vector<std::uint32_t> PagesOfUsageMap(const PageFile& file, std::uint32_t pointer);

}  // namespace zv::jet
