#include "RowEncoder.h"

#include "FixedValue.h"
#include "JetFormat.h"
#include "JetText.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kMaxInlineMemo = 64;

void SetBit(Bytes& mask, std::size_t bit) { mask[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }

Bytes TextBytes(const ColumnLayout& column, const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  if (!text) throw Error("expects text");
  const std::u16string units = Utf8ToUtf16(*text);
  if (column.code == jet::kText && units.size() * 2 > column.length) {
    throw Error("text of " + std::to_string(units.size()) + " characters is longer than the column's " +
                std::to_string(column.length / 2));
  }
  return EncodeJetText(units);
}

}  // namespace

RowEncoder::RowEncoder(const TableLayout& layout, LongValueWriter& longValues)
    : layout_(layout), longValues_(longValues) {}

Bytes RowEncoder::Encode(const Row& row) {
  const auto& columns = layout_.Columns();
  if (row.size() != columns.size()) {
    throw Error("table " + layout_.Name() + ": a row has " + std::to_string(row.size()) + " values for " +
                std::to_string(columns.size()) + " columns");
  }
  Parts parts{
      Bytes((columns.size() + 7) / 8), Bytes(layout_.FixedSize()), std::vector<Bytes>(layout_.VariableCount()), {}};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    try {
      EncodeCell(columns[i], row[i], parts);
    } catch (const Error& e) {
      throw Error("table " + layout_.Name() + ", column " + columns[i].name + ": " + e.what());
    }
  }
  try {
    PlaceMemos(parts);
  } catch (const Error& e) {
    throw Error("table " + layout_.Name() + ": a memo " + e.what());
  }
  if (Size(parts) > jet::kMaxRowSize) throw Error("table " + layout_.Name() + ": a row is too long for a page");
  return Assemble(parts);
}

void RowEncoder::EncodeCell(const ColumnLayout& column, const Value& value, Parts& parts) {
  if (column.code == jet::kBoolean) {
    if (BooleanValue(value)) SetBit(parts.nullMask, column.number);
    return;
  }
  if (IsNull(value)) return;
  SetBit(parts.nullMask, column.number);
  if (column.IsFixed()) {
    EncodeFixedValue(column, value, &parts.fixed[column.fixedOffset]);
  } else {
    EncodeVariable(column, value, parts);
  }
}

void RowEncoder::EncodeVariable(const ColumnLayout& column, const Value& value, Parts& parts) {
  if (column.code != jet::kText && column.code != jet::kMemo) throw Error("can only be NULL");
  parts.variable[column.variableIndex] = TextBytes(column, value);
  if (column.code == jet::kMemo) parts.memos.push_back(column.variableIndex);
}

// Keeps small memos in the row while there is room, in column order; the rest go to
// long-value pages and leave their 12-byte field.
void RowEncoder::PlaceMemos(Parts& parts) {
  std::size_t size = Size(parts) + parts.memos.size() * sizeof(LongValueField);
  for (std::size_t index : parts.memos) size -= parts.variable[index].size();
  for (std::size_t index : parts.memos) {
    Bytes& data = parts.variable[index];
    const bool inRow = data.size() <= kMaxInlineMemo && size + data.size() <= jet::kMaxRowSize;
    const LongValueField field = inRow ? InlineLongValueField(data.size()) : longValues_.Store(data);
    if (inRow) {
      data.insert(data.begin(), field.begin(), field.end());
      size += data.size() - field.size();
    } else {
      data.assign(field.begin(), field.end());
    }
  }
  parts.memos.clear();
}

std::size_t RowEncoder::Size(const Parts& parts) const {
  std::size_t size = 2 + parts.fixed.size() + parts.nullMask.size();
  for (const Bytes& data : parts.variable) size += data.size();
  return parts.variable.empty() ? size : size + 2 * (parts.variable.size() + 2);
}

Bytes RowEncoder::Assemble(const Parts& parts) const {
  Bytes row;
  row.reserve(Size(parts));
  AppendU16(row, static_cast<std::uint32_t>(layout_.Columns().size()));
  row.insert(row.end(), parts.fixed.begin(), parts.fixed.end());
  if (!parts.variable.empty()) {
    std::vector<std::uint32_t> starts;
    for (const Bytes& data : parts.variable) {
      starts.push_back(static_cast<std::uint32_t>(row.size()));
      row.insert(row.end(), data.begin(), data.end());
    }
    AppendU16(row, static_cast<std::uint32_t>(row.size()));
    for (auto it = starts.rbegin(); it != starts.rend(); ++it) AppendU16(row, *it);
    AppendU16(row, static_cast<std::uint32_t>(parts.variable.size()));
  }
  row.insert(row.end(), parts.nullMask.begin(), parts.nullMask.end());
  return row;
}

}  // namespace zv::mdbgen
