#pragma once

#include <string>
#include <string_view>

namespace zv {

// Cuts UTF-8 text to a declared column length without splitting a character: `length`
// counts UTF-16 units for a Unicode column, bytes of code page 936 for an 8-bit column.
std::string CutToLength(std::string_view text, int length, bool unicode);

// Bytes the character takes in code page 936 (a character it lacks becomes one "?").
int Cp936Bytes(char32_t c);

}  // namespace zv
