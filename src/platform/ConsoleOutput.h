#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>

namespace zv::platform {

// A stream buffer that writes UTF-8 text to a file handle (on POSIX systems a descriptor)
// line by line as it is flushed. On a Windows console the text goes as UTF-16 through
// WriteConsoleW, in whole characters, whatever the console's code page; into a pipe or a file,
// and on every other system, the UTF-8 bytes go as they are.
class ConsoleOutput : public std::streambuf {
 public:
  explicit ConsoleOutput(std::intptr_t handle);
  ~ConsoleOutput() override;
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Whether the handle is a Windows console.
  bool Console() const { return console_; }

 protected:
  int_type overflow(int_type byte) override;
  std::streamsize xsputn(const char* bytes, std::streamsize count) override;
  int sync() override;

 private:
  // Writes the pending text up to its last whole character; false when the handle refused it.
  bool Send();

  std::intptr_t handle_;
  bool console_;
  std::string pending_;
};

// The standard output and error of a terminal command: on Windows through ConsoleOutput, with
// the console's virtual-terminal processing asked for (Windows 10 and later have it), and a
// window program started with arguments writes to the console of the prompt it was typed at.
// At the end the console's modes are as they were; its code pages are never changed. Elsewhere
// nothing changes.
class CommandConsole {
 public:
  CommandConsole();
  ~CommandConsole();
  CommandConsole(const CommandConsole&) = delete;
  CommandConsole& operator=(const CommandConsole&) = delete;

 private:
  std::unique_ptr<ConsoleOutput> out_;
  std::unique_ptr<ConsoleOutput> err_;
  std::streambuf* outBefore_ = nullptr;
  std::streambuf* errBefore_ = nullptr;
  std::uint32_t modeBefore_ = 0;
  bool modeChanged_ = false;
};

}  // namespace zv::platform
