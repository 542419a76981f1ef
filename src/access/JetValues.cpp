/*
 * Turns the raw bytes and type codes Access stores into the program's own column kinds and values.
 * Text comes out as UTF-8, whichever storage form it had. Non-finite numbers and day counts that
 * make no date become a BadValue holding the number as text instead of an exception, so one such
 * cell does not end the read.
 */
#include "access/JetValues.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/CodePage.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Unicode.h"

namespace zv::jetvalues {

ColumnInfo DescribeColumn(const std::string& name, int typeCode, int storedSize, bool jet4, const std::string& table) {
  ColumnInfo info{name, ColumnKind::Text, 0, jet4, table};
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
    // Jet 4 sizes count bytes at two to a character: a stored 100 becomes 50.
    case kText: info.size = jet4 ? storedSize / 2 : storedSize; break;
    default: info.kind = ColumnKind::Memo; break;
  }
  return info;
}

std::string DecodeJet4Text(const unsigned char* p, std::size_t size) {
  std::u16string units;
  // After the FF FE mark, text starts with one byte per character, and each zero byte switches
  // between that and two-byte units. FF FE 41 42 00 2D 4E gives A, B, then U+4E2D. A lone last
  // byte in two-byte mode is dropped.
  if (size >= 2 && p[0] == 0xFF && p[1] == 0xFE) {
    bool compressed = true;
    for (std::size_t i = 2; i < size;) {
      if (p[i] == 0) {
        compressed = !compressed;
        ++i;
      } else if (compressed) {
        units += static_cast<char16_t>(p[i++]);
      } else if (i + 1 < size) {
        units += static_cast<char16_t>(p[i] | (p[i + 1] << 8));
        i += 2;
      } else {
        break;
      }
    }
  } else {
    units.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2) units += static_cast<char16_t>(p[i] | (p[i + 1] << 8));
  }
  return Utf16ToUtf8(units);
}

std::string DecodeJet3Text(const unsigned char* p, std::size_t size, unsigned codePage) {
  std::string_view bytes(reinterpret_cast<const char*>(p), size);
  if (platform::KnowsCodePage(codePage)) return platform::DecodeCodePage(bytes, codePage);
  return platform::DecodeCodePage(bytes, 936);
}

Value Real(double value) {
  if (!std::isfinite(value)) return BadValue{modes::FloatToText(value)};
  return value;
}

Value ShortestDouble(float value) {
  if (!std::isfinite(value)) return Real(value);
  char text[32];
  // The shortest digits that identify the float are read back as a double, so a stored 0.1 becomes
  // 0.1 and not 0.10000000149011612, as a plain cast would give.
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
    // Long division by words: the remainder, below 10, becomes the high half of the next step, so
    // each quotient fits 32 bits.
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

std::string NumericText(const unsigned char* p, int scale) {
  std::array<std::uint32_t, 4> words;
  for (int i = 0; i < 4; ++i) {
    const unsigned char* w = p + 1 + 4 * i;
    words[static_cast<std::size_t>(i)] = w[0] | (w[1] << 8) | (w[2] << 16) | (static_cast<std::uint32_t>(w[3]) << 24);
  }
  std::string reversed;  // the digits, least significant first
  do {
    reversed += static_cast<char>('0' + DivideByTen(words));
  } while (!IsZero(words));
  // Padding guarantees a digit before the point. The value 5 at scale 2 grows from "5" to "500"
  // and prints as "0.05"; 12345 prints as "123.45".
  const auto decimals = static_cast<std::size_t>(scale < 0 ? 0 : scale);
  while (reversed.size() <= decimals) reversed += '0';
  std::string text = (p[0] & 0x80) ? "-" : "";
  for (std::size_t i = reversed.size(); i-- > 0;) {
    text += reversed[i];
    if (i == decimals && decimals > 0) text += '.';
  }
  return text;
}

}  // namespace zv::jetvalues
