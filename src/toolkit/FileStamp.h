#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace zv {

// A file's size and modification time: a file written or replaced since differs in one.
struct FileStamp {
  std::uintmax_t size = 0;
  std::filesystem::file_time_type modified{};

  bool operator==(const FileStamp&) const = default;
  // Of the file at the UTF-8 `path` now; all zero when it cannot be read.
  static FileStamp Of(const std::string& path);
  // "123456 字节，修改于 2026-12-15 09:30:00".
  std::string Describe() const;
};

}  // namespace zv
