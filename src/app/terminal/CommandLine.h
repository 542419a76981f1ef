#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zv {

// Runs the terminal commands; returns the process exit code.
int RunCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zv
