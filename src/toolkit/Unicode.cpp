/*
 * Converts between UTF-8 and UTF-16, strictly one way and leniently the other. Utf8ToUtf16 reads
 * through NextCodePoint, which throws on malformed input, while Utf16ToUtf8 replaces a lone
 * surrogate and goes on. Code points above 0xFFFF travel as surrogate pairs.
 */
#include "toolkit/Unicode.h"

#include "toolkit/Error.h"

namespace zv {
namespace {

[[noreturn]] void ThrowNotUtf8() { throw Error("is not valid UTF-8 text"); }

// Reads one code point starting at `pos`, advancing it.
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  // A stray continuation byte has extra -1 and must be refused before it is used as a count or a
  // shift. pos is already past the lead byte, so pos + extra is where the sequence ends.
  if (extra < 0 || lead > 0xF4 || pos + extra > text.size()) ThrowNotUtf8();
  char32_t code = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto next = static_cast<unsigned char>(text[pos++]);
    if ((next & 0xC0) != 0x80) ThrowNotUtf8();
    code = code << 6 | (next & 0x3F);
  }
  // Indexed by the number of continuation bytes: a value below the entry was written longer than
  // needed. C0 80 decodes to 0, under 0x80, and is refused.
  static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) ThrowNotUtf8();
  return code;
}

}  // namespace

// Does not check the code: the caller must pass a code point that is no surrogate and is at most
// 0x10FFFF.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) {
    char32_t code = NextCodePoint(utf8, pos);
    if (code < 0x10000) {
      out += static_cast<char16_t>(code);
    } else {
      // The 20 bits left are split in two: U+1F600 leaves 0xF600, giving 0xD83D and 0xDE00.
      code -= 0x10000;
      out += static_cast<char16_t>(0xD800 | code >> 10);
      out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char16_t unit = utf16[i];
    if (IsHighSurrogate(unit) && i + 1 < utf16.size() && IsLowSurrogate(utf16[i + 1])) {
      // The ++i consumes the low surrogate, so the loop does not meet it again as an unpaired one.
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (utf16[++i] - 0xDC00));
    } else {
      AppendUtf8(out, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? 0xFFFD : unit);
    }
  }
  return out;
}

}  // namespace zv
