/*
 * Turns the raw bytes of one row into typed cells. Decode first has ReadLayout find and check the
 * mask, the offsets and the end of the fixed part, then asks Column for each wanted cell; Column
 * locates the cell's bytes and Cell converts them by type. The layout is one scratch object that
 * the next row overwrites, so a decoder serves one Decode at a time.
 */
#include "access/jet/RowDecoder.h"

#include <cstring>
#include <string>

#include "access/jet/Damaged.h"
#include "access/jet/LongValue.h"
#include "access/jet/Values.h"

namespace zv::jet {
namespace {

// Copies rather than casts, since a cell may lie at an address not aligned for T.
template <class T>
T Raw(const std::uint8_t* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

std::size_t Le16(const std::uint8_t* p) { return p[0] | p[1] << 8; }

[[noreturn]] void ThrowRow(const std::string& what) { throw Damaged(what); }

}  // namespace

void RowDecoder::ReadJet3Offsets(const std::uint8_t* bytes, std::size_t size, std::size_t countAt,
                                 Layout& layout) const {
  const std::size_t count = layout.offsets.size() - 1;
  // One jump entry for each 256-byte boundary the row passes, nearest the count; the last
  // one counts for nothing where the offsets themselves lie before its boundary.
  std::size_t jumps = (size - 1) / 256;
  // Past this check the subtractions below cannot wrap.
  if (countAt < 1 + jumps + count + 1) ThrowRow("变长列的偏移表超出了行");
  const std::size_t offsetsEnd = countAt - jumps;  // one past the first offset entry
  // With 514 bytes, 3 variable columns and a 1-byte mask, jumps is 2, countAt 512 and offsetsEnd
  // 510; the offsets begin at 506, before 512, so one jump counts. offsetsEnd stays, as the unused
  // entry still takes its byte.
  if ((offsetsEnd - 1 - count) / 256 < jumps) --jumps;
  std::size_t used = 0;
  for (std::size_t i = 0; i <= count; ++i) {
    while (used < jumps && bytes[countAt - 1 - used] == i) ++used;
    // With a first jump entry of 2, offsets 0 and 1 stand as stored and later ones gain 256: a
    // stored 10 at entry 2 reads 266.
    layout.offsets[i] = bytes[offsetsEnd - 1 - i] + 256 * used;
  }
  layout.fixedEnd = offsetsEnd - 1 - count;
}

const RowDecoder::Layout& RowDecoder::ReadLayout(const std::uint8_t* bytes, std::size_t size) const {
  Layout& layout = layout_;
  const std::size_t word = file_.Layout().rowWordSize;
  const bool wide = word == 2;
  if (size < word) ThrowRow("行短于它的列数");
  layout.columns = static_cast<unsigned>(wide ? Le16(bytes) : bytes[0]);
  const std::size_t maskSize = (layout.columns + 7) / 8;
  if (size < word + maskSize) ThrowRow("行短于它的空值位图");
  layout.maskAt = size - maskSize;
  // Cleared before the early return: with no offsets, Column yields NULL for a variable column
  // instead of using the last row's.
  layout.offsets.clear();
  if (table_.variableColumns == 0) {
    layout.fixedEnd = layout.maskAt;
    return layout;
  }
  if (layout.maskAt < 2 * word) ThrowRow("行短于它的变长列数");
  const std::size_t countAt = layout.maskAt - word;
  const std::size_t count = wide ? Le16(bytes + countAt) : bytes[countAt];
  layout.offsets.assign(count + 1, 0);
  if (wide) {
    if (countAt < word + 2 * (count + 1)) ThrowRow("变长列的偏移表超出了行");
    // Entries run backwards from the count: with countAt 40 and count 2 they lie at 38, 36 and 34,
    // and fixedEnd becomes 34.
    for (std::size_t i = 0; i <= count; ++i) layout.offsets[i] = Le16(bytes + countAt - 2 - 2 * i);
    layout.fixedEnd = countAt - 2 * (count + 1);
  } else {
    ReadJet3Offsets(bytes, size, countAt, layout);
  }
  for (std::size_t i = 0; i <= count; ++i) {
    // Offsets that never fall keep end - start in Column from wrapping; two equal ones mean an
    // empty value.
    if (layout.offsets[i] < word || layout.offsets[i] > layout.fixedEnd || (i > 0 && layout.offsets[i] < layout.offsets[i - 1])) {
      ThrowRow("变长列的偏移（" + std::to_string(layout.offsets[i]) + "）超出了行");
    }
  }
  // Fixed values may reach only to the first variable value; with a count of 0 the offset table
  // stays their limit.
  if (count > 0) layout.fixedEnd = layout.offsets[0];
  return layout;
}

void RowDecoder::Decode(const std::uint8_t* bytes, std::size_t size, const std::vector<bool>& read, Row& row) const {
  const Layout& layout = ReadLayout(bytes, size);
  const std::vector<ColumnDefinition>& columns = table_.columns;
  row.resize(columns.size());
  auto wanted = read.begin();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    // A `read` shorter than the columns leaves the rest null; the size test comes first so that
    // the iterator is not read past its end.
    const bool wantedHere = i < read.size() && *wanted++;
    row[i] = wantedHere ? Column(columns[i], bytes, layout) : std::monostate{};
  }
}

// One column of the row; NULL when its null bit is clear or the row has no place for it.
Value RowDecoder::Column(const ColumnDefinition& column, const std::uint8_t* bytes, const Layout& layout) const {
  const bool present = column.number < layout.columns;
  // Column 10 is bit 2 of the mask's second byte. A Boolean the row has no bit for comes out
  // false, not NULL.
  const bool set = present && (bytes[layout.maskAt + column.number / 8] >> (column.number % 8) & 1);
  if (column.type == kBoolean) return set;  // the null bit holds the value
  if (!set) return std::monostate{};
  std::size_t start, end;
  if (column.fixed) {
    start = file_.Layout().rowWordSize + column.fixedOffset;
    end = start + column.length;
    if (end > layout.fixedEnd) ThrowRow("列 " + column.info.name + " 的位置超出了行的定长部分");
  } else {
    // A column added after the row was written has no entry.
    if (column.variableIndex + 1 >= layout.offsets.size()) return std::monostate{};
    start = layout.offsets[column.variableIndex];
    end = layout.offsets[column.variableIndex + 1];
  }
  return Cell(column, bytes + start, end - start);
}

Value RowDecoder::Text(const std::uint8_t* p, std::size_t size) const {
  return DecodeText(p, size, file_.FileHeader());
}

Value RowDecoder::Cell(const ColumnDefinition& column, const std::uint8_t* p, std::size_t size) const {
  // Checked before the switch, as the number cases read from p without looking at size.
  if (size < CellSize(column.type)) {
    ThrowRow("列 " + column.info.name + " 的值只有" + std::to_string(size) + "字节");
  }
  switch (column.type) {
    case kByte: return std::int64_t{p[0]};
    case kInteger: return std::int64_t{Raw<std::int16_t>(p)};
    case kLong: return std::int64_t{Raw<std::int32_t>(p)};
    case kCurrency: return Money{Raw<std::int64_t>(p)};
    case kSingle: return ShortestDouble(Raw<float>(p));
    case kDouble: return Real(Raw<double>(p));
    case kDateTime: return OleDate(Raw<double>(p));
    case kText: return Text(p, size);
    case kNumeric: return NumericText(p, column.scale);
    case kMemo:
    case kOle: {
      LongValue value = ReadLongValue(file_, p, size);
      // An unreadable long value spoils only its own cell; the row's other columns are still
      // decoded.
      if (!value.problem.empty()) return BadValue{value.problem};
      if (column.type == kOle) return std::move(value.bytes);
      return Text(reinterpret_cast<const std::uint8_t*>(value.bytes.data()), value.bytes.size());
    }
    default: return std::string(reinterpret_cast<const char*>(p), size);
  }
}

}  // namespace zv::jet
