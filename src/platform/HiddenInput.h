#pragma once

#include <string>

namespace zv::platform {

// One line of standard input, not echoed when it comes from a terminal (a password).
std::string ReadHiddenLine();

}  // namespace zv::platform
