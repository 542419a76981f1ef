/*
 * Reads one line with the terminal's echo switched off for just that read, then puts the saved
 * mode back; for input from a pipe or file no mode is touched.
 */
#include "platform/HiddenInput.h"

#ifdef _WIN32
#include <windows.h>

#include "toolkit/Unicode.h"
#else
#include <termios.h>
#include <unistd.h>
#endif

#include <iostream>

namespace zv::platform {

#ifdef _WIN32

// From a console the line is read as UTF-16, so that a Chinese password arrives whole
// whatever the console's code page.
std::string ReadHiddenLine() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD saved = 0;
  if (!GetConsoleMode(input, &saved)) {
    std::string line;
    std::getline(std::cin, line);
    return line;
  }
  // Line input is asked for as well, so that a read returns once Enter is pressed.
  SetConsoleMode(input, (saved | ENABLE_LINE_INPUT) & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
  std::u16string line;
  char16_t buffer[256];
  DWORD read = 0;
  // A long line comes in pieces: 300 characters with CR and LF give 256 units, then 46.
  while (ReadConsoleW(input, buffer, 256, &read, nullptr) && read > 0) {
    line.append(buffer, read);
    if (line.back() == u'\n') break;
  }
  SetConsoleMode(input, saved);
  while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r')) line.pop_back();
  return Utf16ToUtf8(line);
}

bool InputIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

#else

std::string ReadHiddenLine() {
  termios saved{};
  bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  std::string line;
  std::getline(std::cin, line);
  // The setting belongs to the terminal, not to this process: left alone, the shell would go on
  // without echo.
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return line;
}

bool InputIsTerminal() { return isatty(STDIN_FILENO) == 1; }

#endif

}  // namespace zv::platform
