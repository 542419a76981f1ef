#pragma once

#include <string>

#include "toolkit/UpgradeContext.h"

namespace zv {

// What the user should know of a finished run beyond its rows: the values a trial run went
// past, the notices, the texts cut to fit their columns and the lookups that found nothing,
// one line each, in Chinese.
// Empty when there is nothing to tell.
std::string DescribeLeftovers(UpgradeContext& run);

}  // namespace zv
