/*
 * Opens a file once, notes its size and lends out read-only views of parts of it. Map creates a
 * View held by shared_ptr, and the release by its last holder unmaps it; the system keeps a mapped
 * part alive by itself, so a View may outlive its MappedFile. The size is taken at the opening and
 * not refreshed, and Map leaves the check of offset and length to its caller.
 */
#include "platform/MappedFile.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"

namespace zv::platform {

namespace {

[[noreturn]] void ThrowCannotOpen(const std::string& path) { throw Error("无法打开Access文件“" + path + "”"); }

[[noreturn]] void ThrowCannotMap() { throw Error("无法读取Access文件：内存映射失败，请关闭其他程序后重试"); }

}  // namespace

#ifdef _WIN32

// Others may read the file but not write it while it is read: a 2.3 program started meanwhile
// cannot change pages under the reader (and one that writes it already makes the open fail).
MappedFile::MappedFile(const std::string& path) {
  HANDLE file = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) ThrowCannotOpen(path);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    // The destructor does not run after a throw from the constructor, so the handle is closed by
    // hand.
    CloseHandle(file);
    ThrowCannotOpen(path);
  }
  file_ = reinterpret_cast<std::intptr_t>(file);
  size_ = static_cast<std::uint64_t>(size.QuadPart);
  if (size_ == 0) return;  // an empty file cannot be mapped, and there is nothing to map
  // A maximum size of 0, 0 makes the mapping span the whole file.
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) {
    CloseHandle(file);
    ThrowCannotOpen(path);
  }
  mapping_ = reinterpret_cast<std::intptr_t>(mapping);
}

MappedFile::~MappedFile() {
  // Still 0 for an empty file, which got no mapping.
  if (mapping_) CloseHandle(reinterpret_cast<HANDLE>(mapping_));
  CloseHandle(reinterpret_cast<HANDLE>(file_));
}

std::shared_ptr<const MappedFile::View> MappedFile::Map(std::uint64_t offset, std::size_t length) const {
  // The 64-bit offset goes in two halves: 0x100010000 is passed as 1 and 0x00010000.
  void* base = MapViewOfFile(reinterpret_cast<HANDLE>(mapping_), FILE_MAP_READ, static_cast<DWORD>(offset >> 32),
                             static_cast<DWORD>(offset & 0xFFFFFFFF), length);
  if (!base) ThrowCannotMap();
  // View's constructor is private, so make_shared could not call it.
  return std::shared_ptr<const View>(new View(static_cast<const std::uint8_t*>(base), length, base));
}

MappedFile::View::~View() { UnmapViewOfFile(base_); }

#else

MappedFile::MappedFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) ThrowCannotOpen(path);
  struct stat status {};
  // open also succeeds on a folder, which cannot be mapped.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    ThrowCannotOpen(path);
  }
  file_ = fd;
  size_ = static_cast<std::uint64_t>(status.st_size);
}

MappedFile::~MappedFile() { close(static_cast<int>(file_)); }

std::shared_ptr<const MappedFile::View> MappedFile::Map(std::uint64_t offset, std::size_t length) const {
  void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, static_cast<int>(file_), static_cast<off_t>(offset));
  if (base == MAP_FAILED) ThrowCannotMap();
  return std::shared_ptr<const View>(new View(static_cast<const std::uint8_t*>(base), length, base));
}

// munmap wants the length too, the same one that Map gave to mmap.
MappedFile::View::~View() { munmap(base_, size_); }

#endif

}  // namespace zv::platform
