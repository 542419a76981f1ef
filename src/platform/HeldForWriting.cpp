/*
 * Tests whether another program holds a file by trying to take it and letting go at once, so the
 * answer can be out of date by the time it is used.
 */
#include "platform/HeldForWriting.h"

#ifdef _WIN32
#include <windows.h>

#include "toolkit/Utf8Path.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zv::platform {

#ifdef _WIN32

bool HeldForWriting(const std::string& path) {
  HANDLE file = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  // Any other failure, such as a missing file, counts as not held.
  return GetLastError() == ERROR_SHARING_VIOLATION || GetLastError() == ERROR_LOCK_VIOLATION;
}

#else

bool HeldForWriting(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool held = flock(fd, LOCK_EX | LOCK_NB) != 0;
  // Closing the descriptor also drops the flock lock it may just have taken.
  close(fd);
  return held;
}

#endif

}  // namespace zv::platform
