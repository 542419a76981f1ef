/*
 * Gathers stream output in a string and hands it to a handle, as UTF-16 to a Windows console and
 * as untouched bytes elsewhere. Characters reach `pending_` through overflow or xsputn; Send
 * empties it on a flush, at the size limit and on destruction, by the route the constructor
 * settled. On Windows, CommandConsole puts two such buffers under std::cout and std::cerr for its
 * own life and gives the old ones back at its end, so it must outlive the output meant for them.
 */
#include "platform/ConsoleOutput.h"

#include <algorithm>
#include <iostream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "toolkit/Unicode.h"

namespace zv::platform {
namespace {

// Not a hard cap: one long xsputn is added whole before the size is looked at.
constexpr std::size_t kPendingLimit = 4096;

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// The length of the text's start that ends with a whole UTF-8 character.
std::size_t WholeCharacters(std::string_view text) {
  // Steps back over at most three trailing continuation bytes. For "a" followed by E4 B8, two
  // thirds of a Chinese character, `start` ends at 2; the byte before it asks for 3 bytes and only
  // 2 are there, so the result is 1: "a" goes out and the rest waits.
  std::size_t start = text.size();  // just past the last character's first byte
  while (start > 0 && text.size() - start < 3 && IsContinuation(text[start - 1])) --start;
  // Empty, or nothing but continuation bytes: no later byte can complete them, so they go out
  // rather than wait.
  if (start == 0) return text.size();
  auto lead = static_cast<unsigned char>(text[start - 1]);
  std::size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return text.size() - (start - 1) < needed ? start - 1 : text.size();
}

#ifdef _WIN32

bool IsConsole(std::intptr_t handle) {
  DWORD mode = 0;
  return GetConsoleMode(reinterpret_cast<HANDLE>(handle), &mode) != 0;
}

// Windows 7's console refuses a long write: the text goes in parts.
bool WriteToConsole(std::intptr_t handle, std::string_view text) {
  constexpr std::size_t kPart = 8192;
  std::u16string wide;
  try {
    wide = Utf8ToUtf16(text);
  } catch (const std::exception&) {
    // Text that will not convert becomes one replacement character as a whole, instead of an
    // exception leaving the stream buffer.
    wide = u"\uFFFD";
  }
  for (std::size_t done = 0; done < wide.size();) {
    DWORD written = 0;
    // Counted in UTF-16 units: 20,000 of them go as 8192, 8192 and 3616 when each call takes all
    // it is given.
    auto part = static_cast<DWORD>(std::min(kPart, wide.size() - done));
    if (!WriteConsoleW(reinterpret_cast<HANDLE>(handle), wide.data() + done, part, &written, nullptr) || written == 0)
      return false;
    done += written;
  }
  return true;
}

bool WriteBytes(std::intptr_t handle, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    DWORD written = 0;
    if (!WriteFile(reinterpret_cast<HANDLE>(handle), bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                   &written, nullptr) ||
        written == 0)
      return false;
    done += written;
  }
  return true;
}

#else

bool IsConsole(std::intptr_t) { return false; }

// Not reached here, since IsConsole leaves `console_` false.
bool WriteToConsole(std::intptr_t, std::string_view) { return false; }

bool WriteBytes(std::intptr_t handle, std::string_view bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    ssize_t written = ::write(static_cast<int>(handle), bytes.data() + done, bytes.size() - done);
    if (written <= 0) return false;
    done += static_cast<std::size_t>(written);
  }
  return true;
}

#endif

}  // namespace

ConsoleOutput::ConsoleOutput(std::intptr_t handle) : handle_(handle), console_(IsConsole(handle)) {}

ConsoleOutput::~ConsoleOutput() { Send(); }

// No put area is set, so each single character put into the stream comes here.
ConsoleOutput::int_type ConsoleOutput::overflow(int_type byte) {
  // An end-of-file argument carries no character; the answer must differ from eof, which would
  // mean failure.
  if (traits_type::eq_int_type(byte, traits_type::eof())) return traits_type::not_eof(byte);
  pending_.push_back(traits_type::to_char_type(byte));
  if (pending_.size() >= kPendingLimit && !Send()) return traits_type::eof();
  return byte;
}

std::streamsize ConsoleOutput::xsputn(const char* bytes, std::streamsize count) {
  pending_.append(bytes, static_cast<std::size_t>(count));
  if (pending_.size() >= kPendingLimit && !Send()) return 0;
  return count;
}

int ConsoleOutput::sync() { return Send() ? 0 : -1; }

// A character cut between two writes waits for its other bytes, so that the console never
// shows half of it.
bool ConsoleOutput::Send() {
  std::size_t whole = console_ ? WholeCharacters(pending_) : pending_.size();
  std::string_view text(pending_.data(), whole);
  bool sent = text.empty() || (console_ ? WriteToConsole(handle_, text) : WriteBytes(handle_, text));
  // Erased even when the handle refused it, so that text does not pile up; only the bytes of a cut
  // character stay.
  pending_.erase(0, whole);
  return sent;
}

#ifdef _WIN32

namespace {

// A window program has no console of its own; typed at a prompt with arguments it writes to
// the prompt's console (the prompt does not wait for it: zvupgrade.com is for typing).
void WriteToThePromptWhenWithoutConsole() {
  // A console already there, or output sent to a file or pipe, is left as it is.
  if (GetConsoleWindow() || GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) != FILE_TYPE_UNKNOWN) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  HANDLE console = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  SetStdHandle(STD_OUTPUT_HANDLE, console);
  SetStdHandle(STD_ERROR_HANDLE, console);
}

}  // namespace

CommandConsole::CommandConsole() {
  // Comes first, since it may replace the standard handles that are read next.
  WriteToThePromptWhenWithoutConsole();
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  out_ = std::make_unique<ConsoleOutput>(reinterpret_cast<std::intptr_t>(output));
  err_ = std::make_unique<ConsoleOutput>(reinterpret_cast<std::intptr_t>(GetStdHandle(STD_ERROR_HANDLE)));
  outBefore_ = std::cout.rdbuf(out_.get());
  errBefore_ = std::cerr.rdbuf(err_.get());
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode)) {
    modeBefore_ = mode;
    // A console without virtual-terminal processing refuses the whole call and keeps its mode, so
    // there is then nothing to restore.
    modeChanged_ = SetConsoleMode(output, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
  }
}

CommandConsole::~CommandConsole() {
  // Flushed before the old buffers and mode return, so that the last text still goes through
  // ConsoleOutput and its escape sequences are still processed.
  std::cout.flush();
  std::cerr.flush();
  std::cout.rdbuf(outBefore_);
  std::cerr.rdbuf(errBefore_);
  if (modeChanged_) SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), modeBefore_);
}

#else

CommandConsole::CommandConsole() {}
CommandConsole::~CommandConsole() {}

#endif

}  // namespace zv::platform
