#pragma once

#include <string>

#include "Measure.h"

namespace bench {

// Runs the whole upgrade of `mdb` into the 3.0 database `target` names ("sqlite:PATH",
// "odbc:CONNECTION-STRING"), emptying it first, the way the terminal run does, in a process
// of its own (so its peak memory is its own) and reports what it measured.
UpgradeFigures RunUpgrade(const std::string& mdb, const std::string& target);

}  // namespace bench
