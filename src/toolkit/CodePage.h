#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// `utf8` in the bytes of a Windows code page (936: simplified Chinese); nothing when the
// code page lacks one of its characters or is unknown here.
std::optional<std::string> EncodeInCodePage(std::string_view utf8, unsigned codePage);

// Text in the bytes of a Windows code page as UTF-8; a byte that starts no character of it
// becomes "?".
std::string DecodeCodePage(std::string_view bytes, unsigned codePage);
// Whether this system can decode the code page.
bool KnowsCodePage(unsigned codePage);

// The bytes the code page writes each character of the basic plane in (ASCII one each), by
// the character; 0 for a character it lacks.
std::vector<std::uint8_t> CharacterBytes(unsigned codePage);

}  // namespace zv
