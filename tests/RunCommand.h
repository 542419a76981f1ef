#pragma once

#include <cstdio>
#include <memory>
#include <string>

#ifdef _WIN32
#include "toolkit/Unicode.h"
#else
#include <sys/wait.h>
#endif

// Runs a command line through the system's shell; its exit code, with what it wrote to
// standard output in `output`. The command line is UTF-8: on Windows it goes as UTF-16,
// so that Chinese names reach the program as they are.
inline int RunCommand(const std::string& command, std::string& output) {
#ifdef _WIN32
  std::u16string wide = zv::Utf8ToUtf16(command);
  FILE* pipe = _wpopen(reinterpret_cast<const wchar_t*>(wide.c_str()), L"rb");
#else
  FILE* pipe = popen(command.c_str(), "r");
#endif
  output.clear();
  if (!pipe) return -1;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
#ifdef _WIN32
  return _pclose(pipe);
#else
  return WEXITSTATUS(pclose(pipe));
#endif
}
