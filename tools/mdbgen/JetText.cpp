#include "JetText.h"

#include <iconv.h>

#include <algorithm>
#include <memory>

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

using Converter = std::unique_ptr<std::remove_pointer_t<iconv_t>, int (*)(iconv_t)>;

Converter OpenConverter(std::uint16_t codePage) {
  iconv_t cd = iconv_open(("CP" + std::to_string(codePage)).c_str(), "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) throw Error("code page " + std::to_string(codePage) + " is unknown");
  return Converter(cd, iconv_close);
}

}  // namespace

Bytes CodePageBytes(std::string_view utf8, std::uint16_t codePage) {
  Converter converter = OpenConverter(codePage);
  Bytes out(utf8.size() * 2 + 4);  // no character takes more bytes in a code page than in UTF-8
  char* in = const_cast<char*>(utf8.data());
  char* outPtr = reinterpret_cast<char*>(out.data());
  std::size_t inLeft = utf8.size(), outLeft = out.size();
  if (iconv(converter.get(), &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
    throw Error("has a character code page " + std::to_string(codePage) + " lacks");
  }
  out.resize(out.size() - outLeft);
  return out;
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
