#pragma once

#include <cstdint>
#include <vector>

#include "LittleEndian.h"
#include "PageFile.h"

namespace zv::mdbgen {

// The record that lists a table's data pages (ascending), in one of the two forms Access
// uses: type 0, a start page and a 64-byte bitmap after it, when the pages lie within 512
// pages; else type 1, the numbers of up to 17 bitmap pages (type 0x05), the n-th covering
// pages n * (page size - 4) * 8 onwards, which are written to `file`. Throws zv::Error past
// what those 17 pages cover (2 GiB of Jet 4 pages).
Bytes BuildUsageMap(PageFile& file, const std::vector<std::uint32_t>& pages);

// A type 0 record listing no page: the map of pages with free space, which readers skip.
Bytes EmptyUsageMap();

}  // namespace zv::mdbgen
