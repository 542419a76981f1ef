/*
 * Copies and creates files inside a folder that is held open, refusing links below it. A
 * SafeFolder is opened from a path, Subfolder steps down from there, and CopyFileFrom and
 * CreateNewFile write under a random temporary name first, so that the final name gets only a
 * finished file; the former replaces what stands there, the latter fails. On POSIX systems the
 * work goes relative to the descriptor, on Windows by `path_` while the handle pins the folder.
 * Errors come back in `error`, which is set but not reset, so it must be clear on the way in.
 */
#include "platform/SafeFolder.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <random>
#include <utility>

#include "toolkit/Utf8Path.h"

namespace zv {
namespace {

// A name no one can guess and lay a link at beforehand.
std::string UnpredictableName(const std::string& name) {
  std::random_device random;
  char suffix[24];
  // Two random numbers of eight hexadecimal digits each: for "a.txt", the values 1 and 0xab give
  // ".a.txt.00000001000000ab.copying". The suffix takes 18 of the 24 characters, its closing zero
  // included.
  std::snprintf(suffix, sizeof suffix, ".%08x%08x", random(), random());
  return "." + name + suffix + ".copying";
}

}  // namespace

SafeFolder::SafeFolder(SafeFolder&& other) noexcept : handle_(other.handle_), path_(std::move(other.path_)) {
  // The handle has one owner: with -1 the moved-from object's destructor closes nothing.
  other.handle_ = -1;
}

SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept {
  // The folder held so far passes to `other` and is closed when that object goes; assigning an
  // object to itself changes nothing.
  std::swap(handle_, other.handle_);
  std::swap(path_, other.path_);
  return *this;
}

#ifdef _WIN32

namespace {

// To be called right after the failure, before another system call overwrites the code.
std::error_code LastError() { return {static_cast<int>(GetLastError()), std::system_category()}; }

HANDLE Handle(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Opens without following a reparse point; a folder is held so that it cannot be deleted
// or renamed while open.
HANDLE OpenNoFollow(const std::filesystem::path& path, DWORD access, DWORD share, std::error_code& error) {
  // Windows opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. With the other flag a link is
  // opened itself, not its target, so that CheckKind can see it.
  HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) error = LastError();
  return handle;
}

// What the handle is: a reparse point counts as a link, anything else unwanted as not supported.
void CheckKind(HANDLE handle, bool folder, std::error_code& error) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info)) {
    error = LastError();
  } else if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Looked at before the folder bit, since a link to a folder carries that bit too.
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  } else if (((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != folder) {
    error = std::make_error_code(folder ? std::errc::not_a_directory : std::errc::operation_not_supported);
  }
}

// One part of a path: nothing that Windows reads as a separator, a drive or a stream.
bool OnePart(const std::string& name) {
  // Needed because names are joined to `path_` as text here: "..", "a\b", "C:a" or "a:b" could
  // lead out of the folder or into a stream of a file.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

// Every byte into `to`; a short write is the disk filling up.
void WriteAll(HANDLE to, std::string_view bytes, std::error_code& error) {
  for (std::size_t at = 0; at < bytes.size();) {
    // At most 1,048,576 bytes a call, so that the count fits a DWORD however long the text is.
    DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - at, 1 << 20)), put = 0;
    if (!WriteFile(to, bytes.data() + at, chunk, &put, nullptr)) {
      error = LastError();
      return;
    }
    // Success with nothing written would otherwise repeat forever.
    if (put == 0) {
      error = std::make_error_code(std::errc::no_space_on_device);
      return;
    }
    at += put;
  }
}

// Every byte of `from` into `to`.
void CopyBytes(HANDLE from, HANDLE to, std::error_code& error) {
  char buffer[64 * 1024];
  while (!error) {
    DWORD got = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &got, nullptr)) {
      error = LastError();
      return;
    }
    // A successful read of nothing is the end of the file.
    if (got == 0) return;
    WriteAll(to, std::string_view(buffer, got), error);
  }
}

}  // namespace

SafeFolder::SafeFolder(const std::string& path, std::error_code& error) : path_(PathFromUtf8(path)) {
  // A link in this path is followed, unlike those below it. Without FILE_SHARE_DELETE nobody can
  // rename or delete the folder while the handle is open, so `path_` keeps naming it.
  HANDLE handle = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = LastError();
    return;
  }
  // Stored before the check below, so that the destructor closes the handle even when it turns out
  // to be no folder.
  handle_ = reinterpret_cast<std::intptr_t>(handle);
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) || !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
}

SafeFolder::~SafeFolder() {
  if (handle_ != -1) CloseHandle(Handle(handle_));
}

SafeFolder SafeFolder::Subfolder(const std::string& name, bool create, std::error_code& error) const {
  if (!OnePart(name)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return SafeFolder(-1, {});
  }
  std::filesystem::path path = path_ / PathFromUtf8(name);
  // A name that already exists is no error yet: the open and CheckKind below decide whether it is
  // a real folder.
  if (create && !CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
    error = LastError();
    return SafeFolder(-1, {});
  }
  HANDLE handle = OpenNoFollow(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, error);
  if (handle == INVALID_HANDLE_VALUE) return SafeFolder(-1, {});
  // Wrapped before the check, so that the handle has an owner whatever CheckKind finds; the caller
  // must look at `error`, not only at the folder returned.
  SafeFolder folder(reinterpret_cast<std::intptr_t>(handle), path);
  CheckKind(handle, true, error);
  return folder;
}

void SafeFolder::CopyFileFrom(const SafeFolder& from, const std::string& name, std::error_code& error) const {
  if (!OnePart(name)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return;
  }
  // Others may only read the source during the copy; one that is already open for writing makes
  // this fail.
  HANDLE source = OpenNoFollow(from.path_ / PathFromUtf8(name), GENERIC_READ, FILE_SHARE_READ, error);
  if (source == INVALID_HANDLE_VALUE) return;
  CheckKind(source, false, error);
  std::filesystem::path temporary = path_ / PathFromUtf8(UnpredictableName(name));
  // No target is created for a refused source. CREATE_NEW fails on a name that exists, so nothing
  // already there is written into.
  HANDLE target = error ? INVALID_HANDLE_VALUE
                        : CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                      nullptr);
  if (target == INVALID_HANDLE_VALUE) {
    // An error set by CheckKind is kept; only a failed creation asks the system.
    if (!error) error = LastError();
    CloseHandle(source);
    return;
  }
  CopyBytes(source, target, error);
  CloseHandle(source);
  // Closed before the move, which an open handle that shares nothing would block.
  if (!CloseHandle(target) && !error) error = LastError();
  std::filesystem::path place = path_ / PathFromUtf8(name);
  // An older file under the name stays until the copy is complete, and is replaced only then.
  if (!error && !MoveFileExW(temporary.c_str(), place.c_str(), MOVEFILE_REPLACE_EXISTING)) error = LastError();
  // After any failure the temporary file goes, so no half copy is left under it.
  if (error) DeleteFileW(temporary.c_str());
}

void SafeFolder::CreateNewFile(const std::string& name, std::string_view bytes, std::error_code& error) const {
  if (!OnePart(name)) {
    error = std::make_error_code(std::errc::invalid_argument);
    return;
  }
  std::filesystem::path temporary = path_ / PathFromUtf8(UnpredictableName(name));
  HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = LastError();
    return;
  }
  CheckKind(file, false, error);
  if (!error) WriteAll(file, bytes, error);
  // The contents reach the disk before the file gets its final name.
  if (!error && !FlushFileBuffers(file)) error = LastError();
  if (!CloseHandle(file) && !error) error = LastError();
  // Without MOVEFILE_REPLACE_EXISTING the move fails on any name standing there, a link too.
  std::filesystem::path place = path_ / PathFromUtf8(name);
  if (!error && !MoveFileExW(temporary.c_str(), place.c_str(), MOVEFILE_WRITE_THROUGH)) {
    DWORD code = GetLastError();
    // Both codes become file_exists, the condition that EEXIST matches on POSIX systems, so that
    // callers can test for one thing.
    error = code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS
                ? std::make_error_code(std::errc::file_exists)
                : std::error_code(static_cast<int>(code), std::system_category());
  }
  if (error) DeleteFileW(temporary.c_str());
}

#else

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// Linux answers a link opened as a folder without following it with ENOTDIR, not ELOOP.
bool IsLink(int folder, const std::string& name) {
  // Looks at the name itself, not at what a link points to.
  struct stat info {};
  return fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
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
  // Asks the open descriptor, not the name, so a name exchanged after the open cannot change the
  // answer. Folders, pipes and devices are turned away here.
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = std::make_error_code(std::errc::operation_not_supported);
    close(fd);
    return -1;
  }
  return fd;
}

// Every byte into `to`; a short write is the disk filling up.
void WriteAll(int to, std::string_view bytes, std::error_code& error) {
  for (std::size_t put = 0; put < bytes.size();) {
    ssize_t n = write(to, bytes.data() + put, bytes.size() - put);
    // A signal broke in before anything was written: the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n == 0 ? std::make_error_code(std::errc::no_space_on_device) : LastError();
      return;
    }
    put += static_cast<std::size_t>(n);
  }
}

// Every byte of `from` into `to`.
void CopyBytes(int from, int to, std::error_code& error) {
  char buffer[64 * 1024];
  while (!error) {
    ssize_t got = read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // 0 is the end of the file and leaves `error` clear; only a negative result is a failure.
      if (got < 0) error = LastError();
      return;
    }
    WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(got)), error);
  }
}

// Gives `from` the name `to` unless something stands there; a file system without an
// exclusive rename gets a hard link, which never replaces either, and the old name goes.
int RenameNoReplace(int folder, const char* from, const char* to) {
  if (renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0) return 0;
  // These two say that the file system or the kernel lacks the exclusive rename. Any other code,
  // such as EEXIST, is the real answer and goes to the caller in errno.
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (linkat(folder, from, folder, to, 0) != 0) return -1;
  unlinkat(folder, from, 0);
  return 0;
}

}  // namespace

SafeFolder::SafeFolder(const std::string& path, std::error_code& error) {
  // Follows a link in the path, unlike the opens below it. `path_` stays empty on these systems,
  // since all later calls start from this descriptor.
  handle_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle_ < 0) error = LastError();
}

SafeFolder::~SafeFolder() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

SafeFolder SafeFolder::Subfolder(const std::string& name, bool create, std::error_code& error) const {
  int folder = static_cast<int>(handle_);
  // A name that already exists passes; the open below then refuses it unless it is a real folder.
  if (create && mkdirat(folder, name.c_str(), 0755) != 0 && errno != EEXIST) {
    error = LastError();
    return SafeFolder(-1, {});
  }
  // Looked up from the held descriptor, so renaming the parent folder meanwhile does not lead
  // elsewhere.
  int fd = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) error = IsLink(folder, name) ? std::make_error_code(std::errc::too_many_symbolic_link_levels) : LastError();
  // After a failed open `fd` is -1, the mark of a SafeFolder that holds nothing.
  return SafeFolder(fd, {});
}

void SafeFolder::CopyFileFrom(const SafeFolder& from, const std::string& name, std::error_code& error) const {
  int folder = static_cast<int>(handle_);
  int source = OpenRegularFile(static_cast<int>(from.handle_), name, error);
  if (source < 0) return;
  std::string temporary = UnpredictableName(name);
  // O_EXCL makes the creation fail on any name that exists, a link included.
  int target = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (target < 0) {
    error = LastError();
    close(source);
    return;
  }
  CopyBytes(source, target, error);
  close(source);
  // Some file systems report a failed write only at close, so its result counts before the file
  // gets its name.
  if (close(target) != 0 && !error) error = LastError();
  // Replaces an older file in one step; a link standing under the name is itself replaced, not
  // followed.
  if (!error && renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) error = LastError();
  if (error) unlinkat(folder, temporary.c_str(), 0);
}

// Flushed to the disk before it gets its name, so that a power failure leaves no empty file
// under the name.
void SafeFolder::CreateNewFile(const std::string& name, std::string_view bytes, std::error_code& error) const {
  int folder = static_cast<int>(handle_);
  std::string temporary = UnpredictableName(name);
  int file = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (file < 0) {
    error = LastError();
    return;
  }
  WriteAll(file, bytes, error);
  if (!error && fsync(file) != 0) error = LastError();
  if (close(file) != 0 && !error) error = LastError();
  // A name already taken fails with EEXIST, and the finished temporary file is then removed below.
  if (!error && RenameNoReplace(folder, temporary.c_str(), name.c_str()) != 0) error = LastError();
  if (error) unlinkat(folder, temporary.c_str(), 0);
}

#endif

}  // namespace zv
