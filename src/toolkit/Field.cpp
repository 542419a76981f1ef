#include "toolkit/Field.h"

#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Query.h"

namespace zv {
namespace {

FieldError Describe(const ColumnInfo& column, std::string value, const char* reason) {
  return FieldError(column.table, column.name, std::move(value), reason);
}

// Writing a typed value, for Field::Write; the value lives as long as the call it is made in.
auto Storing(const Value& value) {
  return [&value](const ColumnInfo& c, const CodePageTable& codePage) { return modes::StoreValue(value, c, codePage); };
}

}  // namespace

FieldError BadCellError(const ColumnInfo& column, const BadValue& bad) {
  return FieldError(column.table, column.name, bad.raw, modes::BadValueReason(column.kind));
}

const ColumnInfo& Field::Column() const { return query_->ColumnAt(index_); }

const Value& Field::Stored() const { return query_->CellAt(index_); }

bool Field::IsNull() const { return zv::IsNull(Stored()); }

template <class Convert>
auto Field::Read(Convert convert) const {
  const Value& stored = Stored();
  if (const auto* bad = std::get_if<BadValue>(&stored)) throw BadCellError(Column(), *bad);
  try {
    return convert(stored);
  } catch (const ConversionError& e) {
    throw Describe(Column(), modes::ReadString(stored), e.what());
  }
}

// `shown` gives the value as the user would read it, for a message or to tell whether a
// text column cut it: only then is it made. A text an 8-bit column keeps in part is noted,
// as is one it cut.
template <class Shown, class Convert>
void Field::Write(Shown shown, Convert convert) {
  const CodePageTable& codePage = query_->CodePage();
  Value stored;
  try {
    stored = convert(Column(), codePage);
  } catch (const ConversionError& e) {
    throw Describe(Column(), std::string(shown()), e.what());
  }
  if (const auto* text = std::get_if<std::string>(&stored)) {
    if (text->size() < std::string_view(shown()).size()) query_->NoteTextCut(Column());
    if (!Column().unicode && !codePage.Holds(*text)) query_->NoteLostCharacters(Column());
  }
  query_->Assign(index_, std::move(stored));
}

std::string Field::AsString() const { return Read(modes::ReadString); }
std::int64_t Field::AsInteger() const { return Read(modes::ReadInteger); }
Money Field::AsCurrency() const { return Read(modes::ReadCurrency); }
bool Field::AsBoolean() const { return Read(modes::ReadBoolean); }
DateTime Field::AsDateTime() const { return Read(modes::ReadDateTime); }

void Field::SetAsString(std::string_view text) {
  Write([&] { return text; },
        [&](const ColumnInfo& c, const CodePageTable& codePage) { return modes::StoreString(text, c, codePage); });
}

void Field::SetAsInteger(std::int64_t value) { Write([&] { return std::to_string(value); }, Storing(value)); }

void Field::SetAsCurrency(Money value) { Write([&] { return value.ToText(); }, Storing(value)); }

void Field::SetAsBoolean(bool value) {
  Write([&] { return std::string_view(value ? "True" : "False"); }, Storing(value));
}

void Field::SetAsDateTime(DateTime value) { Write([&] { return value.ToText(); }, Storing(value)); }

}  // namespace zv
