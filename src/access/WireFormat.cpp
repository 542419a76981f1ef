/*
 * Flattens cells and table descriptions into one byte string and rebuilds them from it. Writing
 * appends to a buffer; reading moves a position through a view whose bytes the caller must keep
 * alive, and every read passes the bounds check in Take. Only a cell announces its type, by a
 * leading tag; all else is told apart by order alone, so reads must mirror the writes.
 */
#include "access/WireFormat.h"

#include <bit>
#include <cstring>

#include "toolkit/Error.h"
#include "toolkit/Overload.h"

namespace zv::wire {
namespace {

// Each cell's first byte is one of these values, so their order is part of the format: a tag put
// in the middle would renumber those after it.
enum Tag : std::uint8_t { kNull, kInteger, kFloat, kMoney, kText, kDateTime, kBoolean, kBad };

}  // namespace

// Copies the number as it lies in memory, so writer and reader must share a byte order.
void Writer::U32(std::uint32_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }

void Writer::I64(std::int64_t v) { bytes_.append(reinterpret_cast<const char*>(&v), sizeof v); }

void Writer::Text(std::string_view text) {
  U32(static_cast<std::uint32_t>(text.size()));
  bytes_.append(text);
}

// The tag, then the payload: the text "ab" becomes 7 bytes, the tag 4, the length 2 in four bytes
// and the two characters.
void Writer::Cell(const Value& value) {
  std::visit(Overload{
                 [&](std::monostate) { U8(kNull); },
                 [&](std::int64_t v) { U8(kInteger), I64(v); },
                 [&](double v) { U8(kFloat), I64(std::bit_cast<std::int64_t>(v)); },
                 [&](Money v) { U8(kMoney), I64(v.ticks); },
                 [&](const std::string& v) { U8(kText), Text(v); },
                 [&](DateTime v) { U8(kDateTime), I64(v.millis); },
                 [&](bool v) { U8(kBoolean), U8(v ? 1 : 0); },
                 [&](const BadValue& v) { U8(kBad), Text(v.raw); },
             },
             value);
}

void Writer::Columns(const TableInfo& info) {
  Text(info.name);
  I64(info.storedRows);
  U32(static_cast<std::uint32_t>(info.columns.size()));
  for (const ColumnInfo& column : info.columns) {
    Text(column.name);
    U8(static_cast<std::uint8_t>(column.kind));
    U32(static_cast<std::uint32_t>(column.size));
    U8(column.unicode ? 1 : 0);
  }
}

std::string_view Reader::Take(std::size_t count) {
  // Since pos_ never passes the end, the subtraction cannot wrap, while pos_ + count might for a
  // huge count.
  if (count > bytes_.size() - pos_) throw Error("Access读取进程送来的数据已损坏");
  std::string_view part = bytes_.substr(pos_, count);
  pos_ += count;
  return part;
}

std::uint8_t Reader::U8() { return static_cast<std::uint8_t>(Take(1)[0]); }

std::uint32_t Reader::U32() {
  std::uint32_t v;
  std::memcpy(&v, Take(sizeof v).data(), sizeof v);
  return v;
}

std::int64_t Reader::I64() {
  std::int64_t v;
  std::memcpy(&v, Take(sizeof v).data(), sizeof v);
  return v;
}

std::string Reader::Text() { return std::string(Take(U32())); }

Value Reader::Cell() {
  switch (U8()) {
    case kNull: return std::monostate{};
    case kInteger: return I64();
    case kFloat: return std::bit_cast<double>(I64());
    case kMoney: return Money{I64()};
    case kText: return Text();
    case kDateTime: return DateTime{I64()};
    case kBoolean: return U8() != 0;
    case kBad: return BadValue{Text()};
    default: throw Error("Access读取进程送来的数据已损坏");
  }
}

// Must consume exactly what Cell would for the same tag, or the next read starts inside a value.
void Reader::SkipCell() {
  switch (U8()) {
    case kNull: return;
    case kInteger:
    case kFloat:
    case kMoney:
    case kDateTime: Take(sizeof(std::int64_t)); return;
    case kText:
    case kBad: Take(U32()); return;
    case kBoolean: Take(1); return;
    default: throw Error("Access读取进程送来的数据已损坏");
  }
}

TableInfo Reader::Columns() {
  TableInfo info;
  info.name = Text();
  info.storedRows = I64();
  std::uint32_t count = U32();
  for (std::uint32_t i = 0; i < count; ++i) {
    ColumnInfo column;
    column.name = Text();
    std::uint8_t kind = U8();
    if (kind > static_cast<std::uint8_t>(ColumnKind::Boolean)) throw Error("Access读取进程送来的数据已损坏");
    column.kind = static_cast<ColumnKind>(kind);
    column.size = static_cast<int>(U32());
    column.unicode = U8() != 0;
    // Not in the bytes: the table's name, sent once, is filled into each column.
    column.table = info.name;
    info.columns.push_back(std::move(column));
  }
  return info;
}

}  // namespace zv::wire
