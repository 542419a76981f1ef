#include "targets/ServerCollation.h"

namespace zv {
namespace {

constexpr unsigned char kFullWidthLead = 0xEF;
constexpr unsigned char kFullWidthUpperMid = 0xBC;  // U+FF21..U+FF3A: EF BC A1..BA
constexpr unsigned char kFullWidthLowerMid = 0xBD;  // U+FF41..U+FF5A: EF BD 81..9A

unsigned char ByteAt(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool IsFullWidthUpperTail(unsigned char c) { return c >= 0xA1 && c <= 0xBA; }

// The byte at `i` with upper-case letters folded to lower case. UTF-8 never uses bytes
// below 0x80 inside a character, and the full-width letters differ in their last two bytes.
unsigned char FoldedByteAt(std::string_view text, std::size_t i) {
  unsigned char c = ByteAt(text, i);
  if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c - 'A' + 'a');
  if (c == kFullWidthUpperMid && i >= 1 && i + 1 < text.size() && ByteAt(text, i - 1) == kFullWidthLead &&
      IsFullWidthUpperTail(ByteAt(text, i + 1))) {
    return kFullWidthLowerMid;
  }
  if (IsFullWidthUpperTail(c) && i >= 2 && ByteAt(text, i - 2) == kFullWidthLead &&
      ByteAt(text, i - 1) == kFullWidthUpperMid) {
    return static_cast<unsigned char>(c - 0x20);
  }
  return c;
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

int CompareLikeServer(std::string_view a, std::string_view b) {
  a = WithoutTrailingBlanks(a);
  b = WithoutTrailingBlanks(b);
  std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    int difference = FoldedByteAt(a, i) - FoldedByteAt(b, i);
    if (difference != 0) return difference;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace zv
