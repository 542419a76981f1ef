/*
 * Turns column definitions and raw cell bytes into the column descriptions and values of the
 * record-set layer. Text goes through DecodeText, which picks the Jet 4 or Jet 3 decoder by the
 * header; the Jet 4 one feeds UTF-16 units to a Utf8Writer. Floating-point numbers and dates that
 * cannot be represented come back as a BadValue carrying their text instead of an exception.
 * Decimals are turned into digits by repeated division, without passing through floating point.
 */
#include "access/jet/Values.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "toolkit/CodePage.h"
#include "toolkit/FieldModes.h"

namespace zv::jet {

ColumnInfo DescribeColumn(const std::string& name, int typeCode, int storedSize, bool unicode, const std::string& table) {
  ColumnInfo info{name, ColumnKind::Text, 0, unicode, table};
  switch (typeCode) {
    case kBoolean: info.kind = ColumnKind::Boolean; break;
    case kByte: info = {name, ColumnKind::Integer, 1, true, table}; break;
    case kInteger: info = {name, ColumnKind::Integer, 2, true, table}; break;
    case kLong: info = {name, ColumnKind::Integer, 4, true, table}; break;
    case kCurrency: info.kind = ColumnKind::Money; break;
    case kSingle:
    case kDouble:
    case kNumeric: info.kind = ColumnKind::Float; break;
    case kDateTime: info.kind = ColumnKind::DateTime; break;
    // The size counts characters: 100 stored bytes of Unicode text give 50.
    case kText: info.size = unicode ? storedSize / 2 : storedSize; break;
    default: info.kind = ColumnKind::Memo; break;
  }
  return info;
}

namespace {

// UTF-16 units written as UTF-8 straight into a text sized for the worst case (three bytes
// a unit), a high surrogate held until the unit after it shows whether it pairs; an
// unpaired one becomes U+FFFD, as Utf16ToUtf8 makes it.
class Utf8Writer {
 public:
  // out_ points into text_'s own buffer, so a copied or moved writer could write into the wrong
  // string. A surrogate pair needs four bytes and has six reserved.
  explicit Utf8Writer(std::size_t units) : text_(3 * units, '\0'), out_(text_.data()) {}

  void Put(char16_t unit) {
    // The short way for ASCII is barred while a high surrogate waits, as its U+FFFD must be
    // written before this unit.
    if (unit < 0x80 && !high_) {
      *out_++ = static_cast<char>(unit);
      return;
    }
    if (high_) {
      const char16_t high = high_;
      high_ = 0;
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // D83D followed by DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        Code(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
        return;
      }
      // The waiting surrogate had no partner; the current unit is still unwritten and is handled
      // below in its own right.
      Code(0xFFFD);
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      high_ = unit;
    } else {
      Code(unit >= 0xDC00 && unit <= 0xDFFF ? 0xFFFD : unit);
    }
  }

  std::string Finish() {
    // Text may end on a high surrogate. After this the buffer has been handed over, so nothing
    // more may be put into the writer.
    if (high_) Code(0xFFFD);
    text_.resize(static_cast<std::size_t>(out_ - text_.data()));
    return std::move(text_);
  }

 private:
  void Code(char32_t code) {
    if (code < 0x80) {
      *out_++ = static_cast<char>(code);
    } else if (code < 0x800) {
      *out_++ = static_cast<char>(0xC0 | code >> 6);
      *out_++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      *out_++ = static_cast<char>(0xE0 | code >> 12);
      *out_++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out_++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {  // from a pair, which took two units' room
      *out_++ = static_cast<char>(0xF0 | code >> 18);
      *out_++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *out_++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
      *out_++ = static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string text_;
  char* out_;
  char16_t high_ = 0;
};

}  // namespace

std::string DecodeJet4Text(const unsigned char* p, std::size_t size) {
  if (size >= 2 && p[0] == kCompressedText[0] && p[1] == kCompressedText[1]) {
    Utf8Writer text(size);
    bool compressed = true;
    for (std::size_t i = kCompressedText.size(); i < size;) {
      // Tested at the start of a character in both modes; a zero high byte is not taken for a
      // switch because both bytes are consumed together. After the marker, 41 00 2D 4E 00 42 reads
      // as "A", two-byte mode, U+4E2D, one-byte mode, "B".
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        text.Put(p[i++]);
      } else if (i + 1 < size) {
        text.Put(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
        i += 2;
      } else {
        // A lone last byte in two-byte mode is half a character and is dropped.
        break;
      }
    }
    return text.Finish();
  }
  Utf8Writer text(size / 2);
  for (std::size_t i = 0; i + 1 < size; i += 2) text.Put(static_cast<char16_t>(p[i] | (p[i + 1] << 8)));
  return text.Finish();
}

std::string DecodeJet3Text(const unsigned char* p, std::size_t size, unsigned codePage) {
  std::string_view bytes(reinterpret_cast<const char*>(p), size);
  if (KnowsCodePage(codePage)) return DecodeCodePage(bytes, codePage);
  return DecodeCodePage(bytes, 936);
}

std::string DecodeText(const unsigned char* p, std::size_t size, const Header& header) {
  return header.jet4 ? DecodeJet4Text(p, size) : DecodeJet3Text(p, size, static_cast<unsigned>(header.codePage));
}

Value Real(double value) {
  if (!std::isfinite(value)) return BadValue{modes::FloatToText(value)};
  return value;
}

Value ShortestDouble(float value) {
  if (!std::isfinite(value)) return Real(value);
  char text[32];
  // to_chars writes the shortest text that reads back as the same float; parsing that as a double
  // avoids the extra digits a direct widening would show.
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return modes::TextToFloat(std::string_view(text, static_cast<std::size_t>(end - text)));
}

Value OleDate(double days) {
  if (auto date = DateTime::TryFromOleDays(days)) return *date;
  return BadValue{modes::FloatToText(days)};
}

namespace {

// Divides the magnitude (words, most significant first) by ten in place; the remainder.
unsigned DivideByTen(std::array<std::uint32_t, 4>& words) {
  std::uint64_t rest = 0;
  for (std::uint32_t& word : words) {
    // The remainder is at most 9, so the shifted sum fits 64 bits and its quotient 32. Words 0, 0,
    // 1, 5 (4294967301) become 0, 0, 0, 429496730 with remainder 1.
    std::uint64_t current = rest << 32 | word;
    word = static_cast<std::uint32_t>(current / 10);
    rest = current % 10;
  }
  return static_cast<unsigned>(rest);
}

bool IsZero(const std::array<std::uint32_t, 4>& words) {
  return words[0] == 0 && words[1] == 0 && words[2] == 0 && words[3] == 0;
}

}  // namespace

// Reads 17 bytes from `p`, which the caller must provide.
std::string NumericText(const unsigned char* p, int scale) {
  std::array<std::uint32_t, 4> words;
  for (int i = 0; i < 4; ++i) {
    const unsigned char* w = p + 1 + 4 * i;
    // The words come most significant first, but the bytes within each come least significant
    // first. The cast keeps the top byte from being shifted into an int's sign bit.
    words[static_cast<std::size_t>(i)] = w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<std::uint32_t>(w[3]) << 24);
  }
  std::string reversed;  // the digits, least significant first
  // The body runs at least once, so a zero magnitude still yields the digit 0.
  do {
    reversed += static_cast<char>('0' + DivideByTen(words));
  } while (!IsZero(words));
  // Zeros are added until one digit stands before the point: magnitude 5 with scale 2 becomes
  // "500" reversed and comes out as "0.05".
  const auto decimals = static_cast<std::size_t>(scale < 0 ? 0 : scale);
  while (reversed.size() <= decimals) reversed += '0';
  std::string text = (p[0] & 0x80) ? "-" : "";
  for (std::size_t i = reversed.size(); i-- > 0;) {
    text += reversed[i];
    if (i == decimals && decimals > 0) text += '.';
  }
  return text;
}

}  // namespace zv::jet
