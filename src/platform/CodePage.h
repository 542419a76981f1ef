#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace zv::platform {

// `utf8` in the bytes of a Windows code page (936: simplified Chinese); nothing when the
// code page lacks one of its characters or is unknown here.
std::optional<std::string> EncodeInCodePage(std::string_view utf8, unsigned codePage);

// Text in the bytes of a Windows code page as UTF-8; a byte that starts no character of it
// becomes "?".
std::string DecodeCodePage(std::string_view bytes, unsigned codePage);
// Whether this system can decode the code page.
bool KnowsCodePage(unsigned codePage);

// Which characters of the basic plane the code page writes as two bytes.
std::bitset<0x10000> DoubleByteCharacters(unsigned codePage);

}  // namespace zv::platform
