#pragma once

#include <string>

#include "toolkit/Connection.h"

namespace zv {

// The rows the reset would empty beyond those a freshly created 3.0 database holds, in the
// user's words, the main objects first ("订单 12 条、货品 30 条、便签 2 条"), then other
// tables by name; empty when there are none, as after a fresh 3.0 installation. Every table
// of the reset is counted.
std::string DescribeExistingRows(Connection& target);

// What emptying means for a database holding `existing`, for the question before the reset:
// the rows found, and that a run stopped half-way is the usual reason for them.
std::string EmptyingSituation(const std::string& database, const std::string& existing);

}  // namespace zv
