#include "toolkit/TextLimits.h"

#include <bitset>

#include "platform/CodePage.h"

namespace zv {
namespace {

struct Utf8Char {
  char32_t code;
  std::size_t bytes;
};

// Decodes one character; a malformed byte counts as a character of its own.
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) {
  auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || pos + length > text.size()) return {byte, 1};
  char32_t code = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {byte, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

// Which characters of the basic plane code page 936 encodes as two bytes; built once.
const std::bitset<0x10000>& Cp936DoubleByte() {
  static const std::bitset<0x10000> table = platform::DoubleByteCharacters(936);
  return table;
}

}  // namespace

int Cp936Bytes(char32_t c) { return c < 0x10000 && Cp936DoubleByte()[c] ? 2 : 1; }

std::string CutToLength(std::string_view text, int length, bool unicode) {
  if (length <= 0 || text.size() <= static_cast<std::size_t>(length)) return std::string(text);
  int used = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Utf8Char c = DecodeUtf8(text, pos);
    int units = unicode ? (c.code > 0xFFFF ? 2 : 1) : Cp936Bytes(c.code);
    if (used + units > length) break;
    used += units;
    pos += c.bytes;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace zv
