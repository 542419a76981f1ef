#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// What a Windows code page keeps of the characters of the basic plane and in how many bytes;
// beyond that plane it keeps none. Built once per code page.
class CodePageTable {
 public:
  static const CodePageTable& Of(unsigned codePage);

  unsigned Number() const { return number_; }
  // Bytes the character takes (one it lacks becomes one "?").
  int Bytes(char32_t c) const { return c < bytes_.size() && bytes_[c] != 0 ? bytes_[c] : 1; }
  // Whether it keeps every character of the UTF-8 text.
  bool Holds(std::string_view text) const;

 private:
  explicit CodePageTable(unsigned codePage);

  unsigned number_;
  std::vector<std::uint8_t> bytes_;
};

// Cuts UTF-8 text to a declared column length without splitting a character: `length`
// counts UTF-16 units (a Unicode column) or, given the database's code page (an 8-bit
// column), bytes of that code page.
std::string CutToLength(std::string_view text, int length, const CodePageTable* codePage = nullptr);

}  // namespace zv
