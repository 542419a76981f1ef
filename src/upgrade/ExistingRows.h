#pragma once

#include <string>

#include "toolkit/Connection.h"

namespace zv {

// The business rows a 3.0 database holds before the reset empties it, in the user's words
// ("订单 12 条、货品 30 条"); empty when it holds none of them, as after a fresh 3.0
// installation.
std::string DescribeExistingRows(Connection& target);

// What emptying means for a database holding `existing`, for the question before the reset:
// the rows found, and that a run stopped half-way is the usual reason for them.
std::string EmptyingSituation(const std::string& database, const std::string& existing);

}  // namespace zv
