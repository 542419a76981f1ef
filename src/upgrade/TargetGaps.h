#pragma once

#include <string>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

// What the 3.0 database lacks of what a run needs, one Chinese line each: a table the reset
// empties, a table the tasks read or write, or a column of such a table as the built-in
// schema gives it. Looked at before anything is emptied, so that a gap stops the run with
// the database as it was.
std::vector<std::string> FindTargetGaps(Connection& target);

}  // namespace zv
