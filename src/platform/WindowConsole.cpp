#include "platform/WindowConsole.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace zv::platform {

#ifdef _WIN32

// The program is built for the console, so that the command line writes where it was
// started from; only the window's start lets the console go.
void LetGoOfConsole() {
  DWORD attached[2];
  if (GetConsoleProcessList(attached, 2) == 1) ShowWindow(GetConsoleWindow(), SW_HIDE);
  FreeConsole();
}

#else

void LetGoOfConsole() {}

#endif

}  // namespace zv::platform
