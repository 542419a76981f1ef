#include "platform/FileLock.h"

#ifdef _WIN32
#include <windows.h>

#include "toolkit/Unicode.h"
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace zv {

#ifdef _WIN32

// One byte far beyond any data, so that the lock hinders no reader or writer of the file.
FileLock::FileLock(const std::string& path) {
  std::u16string wide = Utf8ToUtf16(path);
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(wide.c_str()), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  handle_ = reinterpret_cast<std::intptr_t>(file);
  OVERLAPPED beyondData{};
  beyondData.OffsetHigh = 0x7FFFFFFF;
  held_ = LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &beyondData) != 0;
}

FileLock::~FileLock() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

#else

// flock, not fcntl: an fcntl lock would vanish whenever SQLite closes any handle of its own
// on the same file, and flock locks do not meet SQLite's fcntl locks.
FileLock::FileLock(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  handle_ = fd;
  held_ = flock(fd, LOCK_EX | LOCK_NB) == 0;
}

FileLock::~FileLock() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

#endif

}  // namespace zv
