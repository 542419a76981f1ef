#include "platform/SafeFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

namespace zv {
namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Linux answers a link opened as a folder without following it with ENOTDIR, not ELOOP.
bool IsLink(int folder, const std::string& name) {
  struct stat info {};
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// A name no one can guess and lay a link at beforehand.
std::string UnpredictableName(const std::string& name) {
  std::random_device random;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
  return "." + name + suffix + ".copying";
}

// A regular file opened without following a link; O_NONBLOCK keeps a named pipe from
// hanging the open.
int OpenRegularFile(int folder, const std::string& name, std::error_code& error) {
  int fd = openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::operation_not_supported);
    close(fd);
    return -1;
  }
  return fd;
}

// Every byte of `from` into `to`; a short write is the disk filling up.
void CopyBytes(int from, int to, std::error_code& error) {
  char buffer[64 * 1024];
  while (true) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      if (got < 0) error = LastError();
      return;
    }
    for (ssize_t put = 0; put < got;) {
      ssize_t n = write(to, buffer + put, static_cast<std::size_t>(got - put));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        error = n == 0 ? std::make_error_code(std::errc::no_space_on_device) : LastError();
        return;
      }
      put += n;
    }
  }
}

}  // namespace

SafeFolder::SafeFolder(const std::string& path, std::error_code& error) {
  handle_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_ < 0) error = LastError();
}

SafeFolder::~SafeFolder() {
  if (handle_ >= 0) close(handle_);
}

SafeFolder::SafeFolder(SafeFolder&& other) noexcept : handle_(other.handle_) { other.handle_ = -1; }

SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept {
  std::swap(handle_, other.handle_);
  return *this;
}

SafeFolder SafeFolder::Subfolder(const std::string& name, bool create, std::error_code& error) const {
  if (create && mkdirat(handle_, name.c_str(), 0755) != 0 && errno != EEXIST) {
    error = LastError();
    return SafeFolder(-1);
  }
  int fd = openat(handle_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) error = IsLink(handle_, name) ? std::make_error_code(std::errc::too_many_symbolic_link_levels) : LastError();
  return SafeFolder(fd);
}

void SafeFolder::CopyFileFrom(const SafeFolder& from, const std::string& name, std::error_code& error) const {
  int source = OpenRegularFile(from.handle_, name, error);
  if (source < 0) return;
  std::string temporary = UnpredictableName(name);
  int target = openat(handle_, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (target < 0) {
    error = LastError();
    close(source);
    return;
  }
  CopyBytes(source, target, error);
  close(source);
  if (close(target) != 0 && !error) error = LastError();
  if (!error && renameat(handle_, temporary.c_str(), handle_, name.c_str()) != 0) error = LastError();
  if (error) unlinkat(handle_, temporary.c_str(), 0);
}

}  // namespace zv
