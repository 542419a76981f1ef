#include "JetText.h"

#include <algorithm>

#include "toolkit/CodePage.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kMaxCompressedChars = 1024;
constexpr char16_t kByteOrderMark = 0xFEFF;

bool Compressible(std::u16string_view text) {
  return std::none_of(text.begin(), text.end(), [](char16_t unit) { return (unit & 0xFF) == 0; });
}

Bytes Compress(std::u16string_view text) {
  Bytes out{0xFF, 0xFE};
  bool oneByte = true;
  for (char16_t unit : text) {
    if ((unit < 0x100) != oneByte) {
      out.push_back(0);
      oneByte = !oneByte;
    }
    out.push_back(static_cast<std::uint8_t>(unit));
    if (!oneByte) out.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return out;
}

}  // namespace

Bytes CodePageBytes(std::string_view utf8, std::uint16_t codePage) {
  std::optional<std::string> bytes = EncodeInCodePage(utf8, codePage);
  if (!bytes) throw Error("has a character code page " + std::to_string(codePage) + " lacks");
  return Bytes(bytes->begin(), bytes->end());
}

Bytes Utf16LeBytes(std::u16string_view text) {
  Bytes out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) AppendU16(out, unit);
  return out;
}

Bytes EncodeJetText(std::u16string_view text) {
  const bool looksCompressed = !text.empty() && text.front() == kByteOrderMark;
  if (looksCompressed && !Compressible(text)) {
    throw Error("starts with U+FEFF and cannot be stored so that readers take it as plain text");
  }
  if (looksCompressed) return Compress(text);
  if (text.size() > kMaxCompressedChars || !Compressible(text)) return Utf16LeBytes(text);
  Bytes compressed = Compress(text);
  return compressed.size() < text.size() * 2 ? compressed : Utf16LeBytes(text);
}

}  // namespace zv::mdbgen
