/*
 * Turns a declared column into the type code, byte length, precision and scale of a Jet table
 * definition. LayoutFor picks the code and size by type, handing Text and Numeric to helpers that
 * throw an Error when the declaration does not fit the format. The two methods of ColumnLayout
 * then classify a finished layout by its code alone.
 */
#include "ColumnLayout.h"

#include "JetFormat.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr int kMaxTextLength = 255;
constexpr int kMaxPrecision = 28;
constexpr std::uint16_t kNumericSize = 17;

ColumnLayout Fixed(const JetColumn& column, std::uint8_t code, std::uint16_t size) {
  return ColumnLayout{.name = column.name, .code = code, .length = size};
}

// Jet 4 declares the length in UTF-16 bytes, Jet 3 in bytes of its code page.
ColumnLayout Text(const JetColumn& column, const jet::Format& format) {
  if (column.length < 1 || column.length > kMaxTextLength) {
    throw Error("column " + column.name + ": a Text length must be 1 to 255");
  }
  const int bytesPerCharacter = format.jet3 ? 1 : 2;
  // The range check above keeps the cast from truncating: the largest product is 2 * 255 = 510.
  return ColumnLayout{
      .name = column.name, .code = jet::kText, .length = static_cast<std::uint16_t>(bytesPerCharacter * column.length)};
}

ColumnLayout Numeric(const JetColumn& column, const jet::Format& format) {
  if (format.jet3) throw Error("column " + column.name + ": Jet 3 has no Numeric type");
  // The scale counts digits within the precision: 10 with 4 passes, 4 with 5 is refused.
  if (column.precision < 1 || column.precision > kMaxPrecision || column.scale < 0 || column.scale > column.precision) {
    throw Error("column " + column.name + ": a Numeric needs a precision of 1 to 28 and a scale up to it");
  }
  // The size is 17 bytes whatever the precision.
  ColumnLayout layout = Fixed(column, jet::kNumeric, kNumericSize);
  layout.precision = static_cast<std::uint8_t>(column.precision);
  layout.scale = static_cast<std::uint8_t>(column.scale);
  return layout;
}

}  // namespace

bool ColumnLayout::IsFixed() const {
  // Lists the variable-length codes, so a new one missing here would be taken as fixed.
  return code != jet::kText && code != jet::kMemo && code != jet::kBinary && code != jet::kOle;
}

// Jet keeps a Boolean's value in the row's null mask, so it takes no fixed-area bytes although it
// counts as fixed and declares length 1.
std::uint16_t ColumnLayout::FixedAreaSize() const { return IsFixed() && code != jet::kBoolean ? length : 0; }

ColumnLayout LayoutFor(const JetColumn& column, const jet::Format& format) {
  switch (column.type) {
    case JetType::Boolean: return Fixed(column, jet::kBoolean, 1);
    case JetType::Byte: return Fixed(column, jet::kByte, 1);
    case JetType::Integer: return Fixed(column, jet::kInteger, 2);
    case JetType::Long: return Fixed(column, jet::kLong, 4);
    case JetType::Currency: return Fixed(column, jet::kCurrency, 8);
    case JetType::Single: return Fixed(column, jet::kSingle, 4);
    case JetType::Double: return Fixed(column, jet::kDouble, 8);
    case JetType::DateTime: return Fixed(column, jet::kDateTime, 8);
    case JetType::Text: return Text(column, format);
    case JetType::Memo: return ColumnLayout{.name = column.name, .code = jet::kMemo};
    case JetType::Numeric: return Numeric(column, format);
  }
  // Reached only by a value outside the cases above, such as an integer cast to JetType.
  throw Error("column " + column.name + ": unknown type");
}

}  // namespace zv::mdbgen
