#pragma once

#include <string>
#include <string_view>

#include "toolkit/Unicode.h"

namespace zv {

// The window speaks the system's UTF-16 (the W functions); the rest of the program UTF-8.
inline std::wstring Wide(std::string_view utf8) {
  std::u16string text = Utf8ToUtf16(utf8);
  return std::wstring(text.begin(), text.end());
}

inline std::string Narrow(std::wstring_view utf16) {
  return Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size()));
}

}  // namespace zv
