#pragma once

#include <string>

namespace zv::platform {

// One line of standard input, not echoed when it comes from a terminal (a password).
std::string ReadHiddenLine();

// Whether standard input is a terminal (or console) a person can answer a question on.
bool InputIsTerminal();

}  // namespace zv::platform
