/*
 * Converts text between UTF-8 and a Windows code page, and measures how many bytes each character
 * of the basic plane takes there. The same four public functions are written twice: the Windows
 * build goes through UTF-16 with the system's conversion calls, the other through iconv. Encoding
 * is all or nothing, while decoding goes on past bad bytes and puts "?" in their place. Nothing is
 * kept between calls, so each call to the iconv versions opens a converter of its own.
 */
#include "toolkit/CodePage.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <memory>
#include <type_traits>

namespace zv {

#ifdef _WIN32

namespace {

// The code page's bytes for UTF-16 text; nothing when a character had to be replaced.
std::optional<std::string> FromWide(const wchar_t* wide, int length, unsigned codePage) {
  // Windows reports a length of 0 as an error, so empty text is answered here and not mistaken for
  // text that cannot be converted.
  if (length == 0) return std::string();
  BOOL replaced = FALSE;
  // The first call only measures. Without WC_NO_BEST_FIT_CHARS Windows would put a similar
  // character in place of a missing one and `replaced` would not tell.
  int size = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &replaced);
  if (size <= 0 || replaced) return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, length, bytes.data(), size, nullptr, nullptr);
  return bytes;
}

// The UTF-16 of `bytes`; nothing when one of them is no character of the code page.
std::optional<std::wstring> ToWide(std::string_view bytes, unsigned codePage) {
  if (bytes.empty()) return std::wstring();
  // MB_ERR_INVALID_CHARS makes a bad byte fail the call; DecodeCodePage relies on that to notice
  // it.
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (length <= 0) return std::nullopt;
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide.data(), length);
  return wide;
}

std::string WideToUtf8(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}

}  // namespace

// Goes by way of UTF-16, so text that is not valid UTF-8 gives nothing, just like a character the
// code page lacks.
std::optional<std::string> EncodeInCodePage(std::string_view utf8, unsigned codePage) {
  std::optional<std::wstring> wide = ToWide(utf8, CP_UTF8);
  if (!wide) return std::nullopt;
  return FromWide(wide->data(), static_cast<int>(wide->size()), codePage);
}

std::string DecodeCodePage(std::string_view bytes, unsigned codePage) {
  // Text without a bad byte is done in one conversion; the slow loop below runs only when that
  // fails.
  if (auto wide = ToWide(bytes, codePage)) return WideToUtf8(*wide);
  // Character by character, so that only the bytes that are none become "?".
  std::string utf8;
  for (std::size_t i = 0; i < bytes.size();) {
    // A lead byte takes the next byte with it; one at the very end has no partner and is tried
    // alone.
    std::size_t length = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[i])) && i + 1 < bytes.size() ? 2 : 1;
    auto wide = ToWide(bytes.substr(i, length), codePage);
    utf8 += wide ? WideToUtf8(*wide) : std::string("?");
    // After a failed pair only the lead byte is passed over. Its partner may be a character by
    // itself, so a lead byte wrongly followed by "A" gives "?A" and the "A" survives.
    i += wide ? length : 1;
  }
  return utf8;
}

bool KnowsCodePage(unsigned codePage) { return IsValidCodePage(codePage) != 0; }

std::vector<std::uint8_t> CharacterBytes(unsigned codePage) {
  std::vector<std::uint8_t> widths(0x10000, 0);
  std::fill(widths.begin(), widths.begin() + 0x80, 1);
  for (unsigned c = 0x80; c < 0x10000; ++c) {
    if (c >= 0xD800 && c < 0xE000) continue;  // halves of a surrogate pair are no characters
    wchar_t wide = static_cast<wchar_t>(c);
    std::optional<std::string> bytes = FromWide(&wide, 1, codePage);
    widths[c] = bytes ? static_cast<std::uint8_t>(bytes->size()) : 0;
  }
  return widths;
}

#else

namespace {

using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, int (*)(iconv_t)>;

// From `other` into the code page, or (`into` false) from the code page into `other`.
Converter OpenConverter(unsigned codePage, const char* other, bool into = true) {
  const std::string name = "CP" + std::to_string(codePage);
  iconv_t cd = into ? iconv_open(name.c_str(), other) : iconv_open(other, name.c_str());
  // iconv_open reports failure as -1, not null. Turned into null, it can be tested like any
  // pointer and is never handed to iconv_close.
  return Converter(cd == reinterpret_cast<iconv_t>(-1) ? nullptr : cd, iconv_close);
}

// Converts all of `in`; false when a character cannot be.
bool Convert(iconv_t cd, std::string_view in, std::string& out) {
  out.assign(in.size() * 2 + 4, '\0');  // no character takes more bytes in a code page than in UTF-8
  char* inPtr = const_cast<char*>(in.data());
  char* outPtr = out.data();
  std::size_t inLeft = in.size(), outLeft = out.size();
  // The result is -1 also when the input ends within a character. `out` then holds only what came
  // before, so callers must not use it.
  bool done = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
  // Puts the converter back into its first state, so that CharacterBytes can use one converter for
  // all its characters, even after one that failed.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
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


std::string DecodeCodePage(std::string_view bytes, unsigned codePage) {
  Converter converter = OpenConverter(codePage, "UTF-8", false);
  // For a code page iconv does not know, the bytes are handed back as they came.
  if (!converter) return std::string(bytes);
  // Leaves room for three UTF-8 bytes for each byte read, and a little more.
  std::string out(bytes.size() * 3 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  char* outPtr = out.data();
  std::size_t inLeft = bytes.size(), outLeft = out.size();
  // On a bad byte iconv stops with the pointers just behind what it has converted, so the loop
  // steps over that byte and goes on from there: "A", a bad byte and "B" become "A?B".
  while (inLeft > 0 && iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    // With no room left the "?" below would be written past the end of the buffer.
    if (outLeft == 0) break;
    ++in;  // a byte that is no character becomes "?"
    --inLeft;
    *outPtr++ = '?';
    --outLeft;
  }
  out.resize(out.size() - outLeft);
  return out;
}

bool KnowsCodePage(unsigned codePage) { return OpenConverter(codePage, "UTF-8", false) != nullptr; }

std::vector<std::uint8_t> CharacterBytes(unsigned codePage) {
  std::vector<std::uint8_t> widths(0x10000, 0);
  std::fill(widths.begin(), widths.begin() + 0x80, 1);
  Converter converter = OpenConverter(codePage, "UTF-32LE");
  // Without a converter only the ASCII widths are set, and every other character counts as
  // lacking.
  if (!converter) return widths;
  std::string bytes;
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    // The character's four bytes, lowest first as UTF-32LE wants them: U+4E2D is 2D 4E 00 00. The
    // upper two are zero because the loop stays below 0x10000.
    const char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF), 0, 0};
    bool kept = Convert(converter.get(), std::string_view(in, sizeof in), bytes);
    widths[c] = kept ? static_cast<std::uint8_t>(bytes.size()) : 0;
  }
  return widths;
}

#endif

}  // namespace zv
