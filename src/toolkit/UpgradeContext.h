#pragma once

#include "toolkit/Connection.h"
#include "toolkit/StepFrame.h"

namespace zv {

// What a step works on: the 2.3 source, the 3.0 target, the frame it reports to, and the
// default warehouse id once it is known. Owned by the front end for one run.
struct UpgradeContext {
  Connection& source;
  Connection& target;
  StepFrame& frame;
  int cachedWarehouseId = 0;
};

}  // namespace zv
