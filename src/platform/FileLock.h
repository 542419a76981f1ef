#pragma once

#include <cstdint>
#include <string>

namespace zv {

// An exclusive lock on an existing file, held while this object lives. The system drops it
// when the process ends however it ends, so a crash leaves no lock behind. It binds open
// handles, not processes: a second lock on the same file is refused in this process too.
// On POSIX systems closing it drops the fcntl locks this process holds on the file (SQLite's
// among them): release it only after the process's connections to the file are closed.
class FileLock {
 public:
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // false: another holder has the file, or it could not be opened.
  bool Held() const { return held_; }
  // false: the file could not be opened (missing, or not readable), so nobody's hold was asked.
  bool Opened() const { return handle_ != -1; }

 private:
  std::intptr_t handle_ = -1;
  bool held_ = false;
};

}  // namespace zv
