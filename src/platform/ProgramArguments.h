#pragma once

#include <string>
#include <vector>

namespace zv::platform {

// The words of the command line after the program's name, as UTF-8 text. On Windows they
// are read as UTF-16 from the system, since `argv` holds them in the ANSI code page.
std::vector<std::string> ProgramArguments(int argc, char** argv);

}  // namespace zv::platform
