#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zv {

// Paths from and to the UTF-8 text the system works in. A path made from a plain string
// reads it in the system's code page on Windows, which garbles Chinese names.
inline std::filesystem::path PathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8FromPath(const std::filesystem::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace zv
