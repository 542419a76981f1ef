#include "platform/TerminalColumns.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace zv {

#ifdef _WIN32
// The live line needs the console's virtual-terminal processing (Windows 10 and later); the
// consoles of Windows 7 and 8.1 would show its escape sequences, so they get plain lines.
int TerminalColumns() {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleMode(output, &mode) || !(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) ||
      !GetConsoleScreenBufferInfo(output, &info))
    return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}
#else
// A terminal that does not tell its width is taken as the classic one, 80 columns.
int TerminalColumns() {
  constexpr int kUsualColumns = 80;
  if (isatty(STDOUT_FILENO) != 1) return 0;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return kUsualColumns;
  return size.ws_col;
}
#endif

}  // namespace zv
