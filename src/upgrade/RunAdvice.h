#pragma once

#include <exception>
#include <string>

#include "upgrade/RunRecorder.h"
#include "upgrade/UpgradeSettings.h"

namespace zv {

// Where the fault that ended a run lies; what the user does next depends on it.
enum class FaultSide {
  Source23Value,  // a 2.3 value a task could not bring across: corrected in 2.3
  Target30,       // the 3.0 database: its disk, a holder, its permissions, its tables
  Unknown,        // anything else (the 2.3 file unreadable, a failure of this program)
};

FaultSide FaultSideOf(const std::exception& error);

// What the user does after an error ended a run, by where the fault lies, and what of the
// run is in the 3.0 database: the rows of the tasks shown done, and of the failing task
// only what a 2.3 value fault leaves committed (a 3.0 fault may have rolled its batch back).
std::string NextStep(const UpgradeSettings& settings, const RunRecorder& recorder, FaultSide side);

}  // namespace zv
