#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/TextLimits.h"
#include "toolkit/Value.h"

// The field access modes: how a stored value reads in each mode, and what writing a
// value into a column of a given kind stores. Failures throw ConversionError.
namespace zv::modes {

std::string ReadString(const Value& v);
std::int64_t ReadInteger(const Value& v);
Money ReadCurrency(const Value& v);
bool ReadBoolean(const Value& v);
DateTime ReadDateTime(const Value& v);

// What writing text into the column stores (empty text is NULL outside text columns); an
// 8-bit text column counts its length in bytes of `codePage`, its database's. A date the
// column's 3.0 type cannot hold is refused.
Value StoreString(std::string_view text, const ColumnInfo& column, const CodePageTable& codePage);
// What writing a typed value (AsInteger, AsCurrency, AsBoolean, AsDateTime) stores.
Value StoreValue(const Value& v, const ColumnInfo& column, const CodePageTable& codePage);

// Text to number conversions the steps apply to values read as text.
std::int64_t TextToInteger(std::string_view text);
double TextToFloat(std::string_view text);

// Why a BadValue in a column of this kind cannot come across: a date out of range, a
// number that is none, a memo whose stored bytes cannot all be read.
std::string BadValueReason(ColumnKind kind);

// The shortest decimal text that reads back as the same double, in the general form:
// plain digits, scientific only for exponents below -4 or of 15 and more.
std::string FloatToText(double value);

}  // namespace zv::modes
