#include "toolkit/FieldModes.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "toolkit/Error.h"
#include "toolkit/Overload.h"
#include "toolkit/TextLimits.h"

namespace zv::modes {
namespace {

std::int64_t RoundToInteger(double value) {
  double rounded = std::nearbyint(value);  // default rounding: halves to even
  if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2233720368547758e18) {
    throw ConversionError("超出整数的范围");
  }
  return static_cast<std::int64_t>(rounded);
}

std::int64_t RoundTicks(Money m) {
  std::int64_t whole = m.ticks / Money::kTicksPerUnit;
  std::int64_t rest = m.ticks % Money::kTicksPerUnit;
  std::int64_t twice = 2 * (rest < 0 ? -rest : rest);
  if (twice > Money::kTicksPerUnit || (twice == Money::kTicksPerUnit && whole % 2 != 0)) whole += rest < 0 ? -1 : 1;
  return whole;
}

bool StartsWithIgnoringCase(std::string_view word, std::string_view prefix) {
  if (prefix.size() > word.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(prefix[i])) != std::tolower(static_cast<unsigned char>(word[i]))) {
      return false;
    }
  }
  return true;
}

void CheckIntegerRange(std::int64_t value, int size) {
  std::int64_t low = size == 1 ? 0 : size == 2 ? INT16_MIN : size == 4 ? INT32_MIN : INT64_MIN;
  std::int64_t high = size == 1 ? 255 : size == 2 ? INT16_MAX : size == 4 ? INT32_MAX : INT64_MAX;
  if (value < low || value > high) throw ConversionError("超出该列的取值范围");
}

// The dates of the 3.0 column of that storage size, as the server rounds them: datetime
// (8 bytes) to a 300th of a second, smalldatetime (4) to the minute. A date column (3)
// holds every 2.3 date, as does a column of no 3.0 type (0).
void CheckDateRange(DateTime value, int size) {
  struct Range {
    DateTime low, high;
    const char* shown;
  };
  static const Range kDateTime{DateTime::FromParts(1753, 1, 1), DateTime::FromParts(9999, 12, 31, 23, 59, 59, 998),
                               "1753-01-01至9999-12-31"};
  static const Range kSmallDateTime{DateTime::FromParts(1900, 1, 1), DateTime::FromParts(2079, 6, 6, 23, 59, 29, 998),
                                    "1900-01-01至2079-06-06"};
  const Range* range = size == 8 ? &kDateTime : size == 4 ? &kSmallDateTime : nullptr;
  if (range && (value < range->low || value > range->high)) {
    throw ConversionError(std::string("不在3.0的日期范围内（") + range->shown + "）");
  }
}

std::string CutToColumn(std::string_view text, const ColumnInfo& column, const CodePageTable& codePage) {
  return CutToLength(text, column.size, column.unicode ? nullptr : &codePage);
}

// The field layer names a bad value with its column; a bare value can only say so.
[[noreturn]] void ThrowUnreadable() { throw ConversionError("无法读取"); }

double ReadFloat(const Value& v) {
  return std::visit(Overload{
                        [](std::monostate) { return 0.0; },
                        [](std::int64_t i) { return static_cast<double>(i); },
                        [](double d) { return d; },
                        [](Money m) { return m.ToDouble(); },
                        [](const std::string& s) { return TextToFloat(s); },
                        [](DateTime d) { return d.ToOleDays(); },
                        [](bool b) { return b ? 1.0 : 0.0; },
                        [](const BadValue&) -> double { ThrowUnreadable(); },
                    },
                    v);
}

}  // namespace

std::string BadValueReason(ColumnKind kind) {
  if (kind == ColumnKind::DateTime) return "超出日期时间的范围（0100-01-01 至 9999-12-31）";
  if (kind == ColumnKind::Memo || kind == ColumnKind::Text) {
    return "在Access文件中已损坏，无法完整读出（请在Access中修复该文件或重新填写这个值）";
  }
  return "不是数字";
}

std::string FloatToText(double value) {
  char buffer[400];
  auto scientific = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(scientific.ptr - buffer));
  std::size_t e = text.find('e');
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t digits = e + (text[e + 1] == '+' ? 2 : 1);
    std::from_chars(text.data() + digits, text.data() + text.size(), exponent);
  }
  if (exponent < -4 || exponent >= 15) return std::string(text);
  auto fixed = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, fixed.ptr);
}

std::int64_t TextToInteger(std::string_view text) {
  std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
  std::int64_t value = 0;
  auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (text.size() == start || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      (start == 1 && text.size() > 1 && text[1] == '-')) {
    throw ConversionError(result.ec == std::errc::result_out_of_range ? "超出整数的范围"
                                                                       : "不是整数");
  }
  return value;
}

double TextToFloat(std::string_view text) {
  std::size_t start = !text.empty() && text[0] == '+' ? 1 : 0;
  double value = 0;
  auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (text.size() == start || result.ec != std::errc() || result.ptr != text.data() + text.size() ||
      !std::isfinite(value) || (start == 1 && text.size() > 1 && text[1] == '-')) {
    throw ConversionError("不是数字");
  }
  return value;
}

std::string ReadString(const Value& v) {
  return std::visit(Overload{
                        [](std::monostate) { return std::string(); },
                        [](std::int64_t i) { return std::to_string(i); },
                        [](double d) { return FloatToText(d); },
                        [](Money m) { return m.ToText(); },
                        [](const std::string& s) { return s; },
                        [](DateTime d) { return d.ToText(); },
                        [](bool b) { return std::string(b ? "True" : "False"); },
                        [](const BadValue&) -> std::string { ThrowUnreadable(); },
                    },
                    v);
}

std::int64_t ReadInteger(const Value& v) {
  return std::visit(Overload{
                        [](std::monostate) -> std::int64_t { return 0; },
                        [](std::int64_t i) { return i; },
                        [](double d) { return RoundToInteger(d); },
                        [](Money m) { return RoundTicks(m); },
                        [](const std::string& s) { return TextToInteger(s); },
                        [](DateTime) -> std::int64_t { throw ConversionError("是日期时间，不是整数"); },
                        [](bool b) -> std::int64_t { return b ? 1 : 0; },
                        [](const BadValue&) -> std::int64_t { ThrowUnreadable(); },
                    },
                    v);
}

Money ReadCurrency(const Value& v) {
  return std::visit(Overload{
                        [](std::monostate) { return Money{}; },
                        [](std::int64_t i) { return Money::FromInteger(i); },
                        [](double d) { return Money::FromDouble(d); },
                        [](Money m) { return m; },
                        [](const std::string& s) { return Money::FromText(s); },
                        [](DateTime) -> Money { throw ConversionError("是日期时间，不是金额"); },
                        [](bool b) { return Money::FromInteger(b ? 1 : 0); },
                        [](const BadValue&) -> Money { ThrowUnreadable(); },
                    },
                    v);
}

bool ReadBoolean(const Value& v) {
  return std::visit(Overload{
                        [](std::monostate) { return false; },
                        [](std::int64_t i) { return i != 0; },
                        [](double d) { return d != 0; },
                        [](Money m) { return m.ticks != 0; },
                        [](const std::string& s) {
                          return !s.empty() && (s[0] == 'T' || s[0] == 't' || s[0] == 'Y' || s[0] == 'y');
                        },
                        [](DateTime) -> bool { throw ConversionError("是日期时间，不是是否值"); },
                        [](bool b) { return b; },
                        [](const BadValue&) -> bool { ThrowUnreadable(); },
                    },
                    v);
}

DateTime ReadDateTime(const Value& v) {
  return std::visit(Overload{
                        [](std::monostate) { return DateTime{}; },
                        [](std::int64_t i) { return DateTime::FromOleDays(static_cast<double>(i)); },
                        [](double d) { return DateTime::FromOleDays(d); },
                        [](Money m) { return DateTime::FromOleDays(m.ToDouble()); },
                        [](const std::string& s) { return DateTime::FromText(s); },
                        [](DateTime d) { return d; },
                        [](bool) -> DateTime { throw ConversionError("是是否值，不是日期时间"); },
                        [](const BadValue&) -> DateTime { ThrowUnreadable(); },
                    },
                    v);
}

Value StoreValue(const Value& v, const ColumnInfo& column, const CodePageTable& codePage) {
  if (IsNull(v)) return v;
  switch (column.kind) {
    case ColumnKind::Integer: {
      std::int64_t i = ReadInteger(v);
      CheckIntegerRange(i, column.size);
      return i;
    }
    case ColumnKind::Float: return ReadFloat(v);
    case ColumnKind::Money: return ReadCurrency(v);
    case ColumnKind::Text: {
      const auto* text = std::get_if<std::string>(&v);
      return CutToColumn(text ? std::string_view(*text) : std::string_view(ReadString(v)), column, codePage);
    }
    case ColumnKind::Memo: return ReadString(v);
    case ColumnKind::DateTime: {
      DateTime date = ReadDateTime(v);
      CheckDateRange(date, column.size);
      return date;
    }
    case ColumnKind::Boolean: return ReadBoolean(v);
  }
  return v;
}

Value StoreString(std::string_view text, const ColumnInfo& column, const CodePageTable& codePage) {
  if (column.kind == ColumnKind::Text) return CutToColumn(text, column, codePage);  // one copy
  if (column.kind == ColumnKind::Memo) return std::string(text);
  if (text.empty()) return std::monostate{};
  if (column.kind == ColumnKind::Boolean) {
    if (StartsWithIgnoringCase("False", text)) return false;
    if (StartsWithIgnoringCase("True", text)) return true;
    throw ConversionError("不是是否值（True 或 False）");
  }
  return StoreValue(std::string(text), column, codePage);
}

}  // namespace zv::modes
