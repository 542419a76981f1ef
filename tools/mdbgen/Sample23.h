#pragma once

#include "mdbgen/JetDatabase.h"

namespace zv::mdbgen {

// A small hand-made 2.3 database of one shop, password "pelmur": a few rows per table,
// consistent enough to upgrade, with the awkward values real shops hold (quotes in names,
// NULLs next to empty texts, duplicate names, unknown statuses, references to nothing).
JetDatabase MakeSample23();

}  // namespace zv::mdbgen
