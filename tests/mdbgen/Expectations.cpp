/*
 * Works out, from the value written, what a reader should print for it. MdbReaderText picks the
 * rule by the column's type and hands money, decimals, dates and Booleans to the functions above
 * it.
 */
#include "Expectations.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace expect {
namespace {

// Days from 1899-12-30, day zero of OLE dates, to 1970-01-01, where JavaScript time starts.
constexpr std::int64_t kUnixEpochOleDays = 25569;
constexpr std::int64_t kMillisPerDay = 86'400'000;

}  // namespace

std::string FixedPoint(std::int64_t units, int scale) {
  const bool negative = units < 0;
  // Negated as unsigned, because the lowest int64 has no positive counterpart.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::string digits = std::to_string(magnitude);
  // Keeps a digit before the point: -5 at scale 4 becomes "00005", then "-0.0005".
  if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, ".");
  return (negative ? "-" : "") + digits;
}

std::string Numeric(const std::string& text, int scale) {
  const bool negative = !text.empty() && text[0] == '-';
  // Text without a digit or point, empty or a bare sign, makes substr throw std::out_of_range.
  const std::size_t begin = text.find_first_not_of("+-");
  const std::size_t point = text.find('.');
  std::string whole = text.substr(begin, point == std::string::npos ? std::string::npos : point - begin);
  std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
  // Pads or cuts, never rounds: at scale 2, "7.5" gives "50" and "1.239" gives "23".
  fraction.resize(scale, '0');
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  if (whole.empty()) whole = "0";
  // Judged after the cut, so "-0.001" at scale 2 is "0.00".
  const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
  return (negative && !zero ? "-" : "") + whole + (scale > 0 ? "." + fraction : "");
}

std::int64_t MdbReaderMillis(zv::DateTime value) {
  const double days = value.ToOleDays();
  // Here the linear reading and the true instant agree, so whole milliseconds suffice.
  if (days >= 0 || days == std::floor(days)) return value.millis - kUnixEpochOleDays * kMillisPerDay;
  return static_cast<std::int64_t>(std::floor((days - kUnixEpochOleDays) * 86400 * 1000 + 0.5));
}

bool BooleanOf(const zv::Value& value) { return !zv::IsNull(value) && std::get<bool>(value); }

std::optional<std::string> MdbReaderText(const zv::mdbgen::JetColumn& column, const zv::Value& value) {
  using zv::mdbgen::JetType;
  // Must precede the NULL check, as a NULL Boolean reads "false".
  if (column.type == JetType::Boolean) return BooleanOf(value) ? "true" : "false";
  if (zv::IsNull(value)) return std::nullopt;
  switch (column.type) {
    case JetType::Currency: return FixedPoint(std::get<zv::Money>(value).ticks, 4);
    case JetType::DateTime: return std::to_string(MdbReaderMillis(std::get<zv::DateTime>(value)));
    case JetType::Numeric: return Numeric(std::get<std::string>(value), column.scale);
    case JetType::Text:
    case JetType::Memo: return std::get<std::string>(value);
    case JetType::Byte:
    case JetType::Integer:
    case JetType::Long: return std::to_string(std::get<std::int64_t>(value));
    case JetType::Boolean:
    case JetType::Single:
    case JetType::Double: break;
  }
  throw std::logic_error("Single and Double values are compared as numbers");
}

}  // namespace expect
