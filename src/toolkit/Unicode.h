#pragma once

#include <string>
#include <string_view>

// Conversions between the UTF-8 the system works in and the UTF-16 Access stores.
namespace zv {

// Throws Error when the input is not valid UTF-8.
std::u16string Utf8ToUtf16(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
void AppendUtf8(std::string& out, char32_t code);

}  // namespace zv
