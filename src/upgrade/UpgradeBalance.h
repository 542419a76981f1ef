#pragma once

#include <string>
#include <vector>

#include "toolkit/UpgradeContext.h"

namespace zv {

// The proof of a run, in report lines: for each business table the 2.3 rows read against
// the 3.0 rows written, every difference named by the rule that makes it; then the money
// and quantity totals that must come across unchanged, summed on both sides to the
// ten-thousandth.
std::vector<std::string> BalanceLines(const UpgradeContext& run);
std::vector<std::string> TotalLines(const UpgradeContext& run);

}  // namespace zv
