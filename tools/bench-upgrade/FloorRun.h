#pragma once

#include <string>

#include "Measure.h"

namespace bench {

// The rows the upgrade wrote into `upgraded`, copied into the fresh embedded database at
// `floor` with one prepared insert per table inside one transaction; only the inserts are
// timed.
FloorFigures RunFloor(const std::string& upgraded, const std::string& floor);

}  // namespace bench
