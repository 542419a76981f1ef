/*
 * Builds a row image in stages, so that memos are placed once the rest of the row is known. Encode
 * first turns each cell into bytes in Parts, then lets PlaceMemos decide which memos stay in the
 * row, checks the total with Size and has Assemble write it out. Size and Assemble must agree byte
 * for byte, because the Jet 3 jump table is built from the size computed beforehand. Memos that
 * leave the row go through the shared LongValueWriter, so encoding a row can also store data
 * there.
 */
#include "RowEncoder.h"

#include "FixedValue.h"
#include "JetFormat.h"
#include "JetText.h"
#include "toolkit/Error.h"

namespace zv::mdbgen {
namespace {

constexpr std::size_t kMaxInlineMemo = 64;

void SetBit(Bytes& mask, std::size_t bit) { mask[bit / 8] |= static_cast<std::uint8_t>(1u << (bit % 8)); }

// A Text column declares its length in bytes: two per character in Jet 4.
void CheckLength(const ColumnLayout& column, std::size_t size, std::size_t unitSize, const char* units) {
  // A 20-byte column takes 20 bytes of text in Jet 3 but 10 characters in Jet 4. Memos are not
  // measured.
  if (column.code == jet::kText && size > column.length) {
    throw Error("text of " + std::to_string(size / unitSize) + units + " is longer than the column's " +
                std::to_string(column.length / unitSize));
  }
}

Bytes TextBytes(const jet::Format& format, const ColumnLayout& column, const Value& value) {
  const auto* text = std::get_if<std::string>(&value);
  if (!text) throw Error("expects text");
  if (format.jet3) {
    Bytes bytes = CodePageBytes(*text, format.codePage);
    CheckLength(column, bytes.size(), 1, " bytes");
    return bytes;
  }
  const std::u16string units = Utf8ToUtf16(*text);
  CheckLength(column, units.size() * 2, 2, " characters");
  return EncodeJetText(units);
}

// The entries of a Jet 3 jump table for a row of `size` bytes whose end-and-starts list
// holds `offsets` (ascending).
Bytes JumpTable(const std::vector<std::size_t>& offsets, std::size_t size) {
  // Example: offsets 10, 300 and 600 in a 700-byte row give two entries, 1 (300 is the first at or
  // past 256) and 2 (600 is the first at or past 512).
  Bytes jumps((size - 1) / 256, 0xFF);
  for (std::size_t jump = 0; jump < jumps.size(); ++jump) {
    for (std::size_t i = 0; i < offsets.size() && jumps[jump] == 0xFF; ++i) {
      if (offsets[i] >= 256 * (jump + 1)) jumps[jump] = static_cast<std::uint8_t>(i);
    }
  }
  return jumps;
}

// How many jumps a Jet 3 row needs that is `size` bytes without them.
std::size_t JumpCount(std::size_t size) {
  // Each jump lengthens the row and may itself call for another, so the count is raised until it
  // holds: 512 bytes need one jump, which makes 513, and that needs two.
  std::size_t jumps = 0;
  while ((size + jumps - 1) / 256 > jumps) jumps = (size + jumps - 1) / 256;
  return jumps;
}

}  // namespace

RowEncoder::RowEncoder(const jet::Format& format, const TableLayout& layout, LongValueWriter& longValues)
    : format_(format), layout_(layout), longValues_(longValues) {}

Bytes RowEncoder::Encode(const Row& row) {
  const auto& columns = layout_.Columns();
  if (row.size() != columns.size()) {
    throw Error("table " + layout_.Name() + ": a row has " + std::to_string(row.size()) + " values for " +
                std::to_string(columns.size()) + " columns");
  }
  // The fixed area starts as zeros, and a NULL fixed column leaves them there.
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
  // Checked after the memos are placed, since moving them out may be what makes the row fit.
  if (Size(parts) > format_.maxRowSize) throw Error("table " + layout_.Name() + ": a row is too long for a page");
  return Assemble(parts);
}

void RowEncoder::EncodeCell(const ColumnLayout& column, const Value& value, Parts& parts) {
  // A Boolean's bit is its value, so it is handled before the NULL test and writes nothing to
  // either area.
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
  parts.variable[column.variableIndex] = TextBytes(format_, column, value);
  if (column.code == jet::kMemo) parts.memos.push_back(column.variableIndex);
}

// Keeps small memos in the row while there is room, in column order; the rest go to
// long-value pages and leave their 12-byte field.
void RowEncoder::PlaceMemos(Parts& parts) {
  // Starts with each memo at its 12-byte field alone, then adds the text of each one kept, so room
  // taken by an early memo is gone for later ones.
  std::size_t size = Size(parts) + parts.memos.size() * sizeof(LongValueField);
  for (std::size_t index : parts.memos) size -= parts.variable[index].size();
  for (std::size_t index : parts.memos) {
    Bytes& data = parts.variable[index];
    const bool inRow = data.size() <= kMaxInlineMemo && size + data.size() <= format_.maxRowSize;
    const LongValueField field = inRow ? InlineLongValueField(data.size()) : longValues_.Store(data);
    if (inRow) {
      data.insert(data.begin(), field.begin(), field.end());
      // The field was counted at the start, so this adds the text alone.
      size += data.size() - field.size();
    } else {
      data.assign(field.begin(), field.end());
    }
  }
  parts.memos.clear();
}

std::size_t RowEncoder::Size(const Parts& parts) const {
  const std::size_t word = format_.jet3 ? 1 : 2;
  std::size_t size = word + parts.fixed.size() + parts.nullMask.size();
  for (const Bytes& data : parts.variable) size += data.size();
  if (parts.variable.empty()) return size;
  // Besides one start per variable column there are the end and the column count: two columns take
  // four words.
  size += word * (parts.variable.size() + 2);
  return format_.jet3 ? size + JumpCount(size) : size;
}

Bytes RowEncoder::Assemble(const Parts& parts) const {
  const std::size_t size = Size(parts);
  Bytes row;
  row.reserve(size);
  AppendWord(row, layout_.Columns().size());
  row.insert(row.end(), parts.fixed.begin(), parts.fixed.end());
  if (!parts.variable.empty()) {
    std::vector<std::size_t> offsets;  // the starts, then the end
    for (const Bytes& data : parts.variable) {
      // Offsets count from the start of the row, column count included.
      offsets.push_back(row.size());
      row.insert(row.end(), data.begin(), data.end());
    }
    offsets.push_back(row.size());
    for (auto it = offsets.rbegin(); it != offsets.rend(); ++it) AppendWord(row, *it);
    if (format_.jet3) {
      const Bytes jumps = JumpTable(offsets, size);
      row.insert(row.end(), jumps.rbegin(), jumps.rend());
    }
    AppendWord(row, parts.variable.size());
  }
  row.insert(row.end(), parts.nullMask.begin(), parts.nullMask.end());
  return row;
}

void RowEncoder::AppendWord(Bytes& row, std::size_t value) const {
  if (format_.jet3) {
    // An offset of 300 is stored as 44; the jump table supplies the lost 256.
    row.push_back(static_cast<std::uint8_t>(value));
  } else {
    AppendU16(row, static_cast<std::uint32_t>(value));
  }
}

}  // namespace zv::mdbgen
