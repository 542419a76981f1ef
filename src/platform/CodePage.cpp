/*
 * Converts UTF-8 text to a code page and finds which characters take two bytes there. Windows goes
 * through UTF-16 and its own conversion calls, other systems through iconv. Text that does not
 * convert completely gives nothing, never a partial result. The table tries each character from
 * 0x80 to 0xFFFF by itself, with the same helper that converts whole texts.
 */
#include "platform/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <memory>
#include <type_traits>

namespace zv::platform {

#ifdef _WIN32

namespace {

// The code page's bytes for UTF-16 text; nothing when a character had to be replaced.
std::optional<std::string> FromWide(const wchar_t* wide, int length, unsigned codePage) {
  // WideCharToMultiByte fails on a length of zero, which would look like text that cannot be
  // converted.
  if (length == 0) return std::string();
  BOOL replaced = FALSE;
  // This call measures and also reports replacements. Without the flag a similar-looking character
  // could be put in unnoticed, with `replaced` still FALSE.
  int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &replaced);
  if (size <= 0 || replaced) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace

std::optional<std::string> EncodeInCodePage(std::string_view utf8, unsigned codePage) {
  if (utf8.empty()) return std::string();
  // The flag makes malformed UTF-8 fail here; otherwise it would be converted with substitutes.
  int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
  return FromWide(wide.data(), length, codePage);
}

std::bitset<0x10000> DoubleByteCharacters(unsigned codePage) {
  std::bitset<0x10000> bits;
  for (unsigned c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;  // halves of a surrogate pair are no characters
    wchar_t wide = static_cast<wchar_t>(c);
    std::optional<std::string> bytes = FromWide(&wide, 1, codePage);
    bits[c] = bytes && bytes->size() == 2;
  }
  return bits;
}

#else

namespace {

using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, int (*)(iconv_t)>;

Converter OpenConverter(unsigned codePage, const char* from) {
  iconv_t cd = iconv_open(("CP" + std::to_string(codePage)).c_str(), from);
  // iconv_open reports failure as -1, not null. Turned into null, it fails the callers' check and
  // is never passed to iconv_close.
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd, iconv_close);
}

// Converts all of `in`; false when a character cannot be.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
  out.assign(in.size() * 2 + 4, '\0');  // no character takes more bytes in a code page than in UTF-8
  char* inPtr = const_cast<char*>(in.data());
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  bool done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  // Returns the converter to its initial state, also after a failure, since DoubleByteCharacters
  // uses one converter for every character.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // Three bytes of input get a buffer of 10; if 8 are left over, the result is 2 bytes long.
  out.resize(out.size() - outLeft);
  return done;
}

}  // namespace

std::optional<std::string> EncodeInCodePage(std::string_view utf8, unsigned codePage) {
  Converter converter = OpenConverter(codePage, "UTF-8");
  std::string bytes;
  if (!converter || !Convert(converter.get(), utf8, bytes)) return std::nullopt;
  return bytes;
}

std::bitset<0x10000> DoubleByteCharacters(unsigned codePage) {
  std::bitset<0x10000> bits;
  Converter converter = OpenConverter(codePage, "UTF-32LE");
  // A code page iconv does not know gives a table with no bits set.
  if (!converter) return bits;
  std::string bytes;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    // The character as UTF-32, lowest byte first: 0x4E2D becomes 2D 4E 00 00. The upper two bytes
    // are zero for everything below 0x10000.
    const char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), 0, 0};
    bits[c] = Convert(converter.get(), std::string_view(in, sizeof in), bytes) && bytes.size() == 2;
  }
  return bits;
}

#endif

}  // namespace zv::platform
