/*
 * Drops the first word, the program's name; on Windows the parameters go unused, as the line is
 * fetched and split anew.
 */
#include "platform/ProgramArguments.h"

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>

#include "toolkit/Unicode.h"
#endif

namespace zv::platform {

#ifdef _WIN32

std::vector<std::string> ProgramArguments(int, char**) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> arguments;
  // A failed split gives null `words` and so an empty list.
  for (int i = 1; words && i < count; ++i) arguments.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(words[i])));
  LocalFree(words);
  return arguments;
}

#else

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

#endif

}  // namespace zv::platform
