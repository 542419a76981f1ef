/*
 * Builds in memory the databases that the tests write to files. Each table has its own builder,
 * which states the columns and then appends rows whose values stand in column order, and three
 * public functions gather the tables into a JetDatabase. Row ids are literals, loop counters or
 * running numbers, so a mismatch can be traced to its case. The long texts come from formulas over
 * the character's position, so their content is the same on each call and a test can build the
 * expected text again.
 */
#include "TestDatabase.h"

#include <cstdint>
#include <limits>

#include "toolkit/Unicode.h"

using zv::DateTime;
using zv::Money;
using zv::Row;
using zv::mdbgen::JetColumn;
using zv::mdbgen::JetDatabase;
using zv::mdbgen::JetTable;
using zv::mdbgen::JetType;

namespace {

// A default-constructed Value stands for NULL, so Row(n) is a row of n NULLs; n must equal the
// table's column count.
const zv::Value kNull{};

std::string Utf8(char32_t code) {
  std::string out;
  zv::AppendUtf8(out, code);
  return out;
}

// The result runs from '!' to '~', so there is no space or control character. As 7 and 94 share no
// factor, each block of 94 positions uses every character once, and i / 94 shifts the next block
// by one: position 0 gives '!', position 94 gives '"'.
char AsciiAt(std::size_t i) { return static_cast<char>('!' + (i * 7 + i / 94) % 94); }
// Works like AsciiAt over 2,000 characters from U+4E01 to U+55D0: position 0 gives U+4E01 and
// position 2000 gives U+4E02. Each takes two bytes in UTF-16 but three in the UTF-8 strings built
// here.
char32_t ChineseAt(std::size_t i) { return 0x4E01 + static_cast<char32_t>((i * 31 + i / 2000) % 2000); }

Row NumberRow(std::int64_t b, std::int64_t i, std::int64_t l, double s, double d) { return {b, i, l, s, d}; }

JetTable AllTypes() {
  JetTable table{"AllTypes",
                 {{"Flag", JetType::Boolean},
                  {"Small", JetType::Byte},
                  {"Short", JetType::Integer},
                  {"Whole", JetType::Long},
                  {"Price", JetType::Currency},
                  {"Ratio", JetType::Single},
                  {"Exact", JetType::Double},
                  {"At", JetType::DateTime},
                  {"Label", JetType::Text, 50},
                  {"Body", JetType::Memo},
                  {"Amount", JetType::Numeric, 255, 18, 4}},
                 {}};
  // The value kinds follow the columns: Byte, Integer and Long all take an int64, Single takes a
  // double, and Numeric takes its decimal text.
  table.rows.push_back({true, std::int64_t{7}, std::int64_t{-2}, std::int64_t{100000}, Money{123456}, 2.5, 3.25,
                        DateTime::FromParts(2011, 3, 1, 9, 30), std::string("label"), std::string("body"),
                        std::string("-1.5")});
  table.rows.push_back(Row(table.columns.size()));
  return table;
}

JetTable Texts() {
  JetTable table{"Texts", {{"Id", JetType::Long}, {"Value", JetType::Text, 255}}, {}};
  // The cases circle Jet 4's text compression, which spends two bytes on a marker and then one per
  // character. "ab" takes four bytes either way, while "abc" takes five instead of six. U+FEFF is
  // stored as FF FE, the same bytes as the marker. 一 (U+4E00) and Ā (U+0100) have a zero low byte,
  // which compressed text uses as a switch. The two texts of 255 characters fill the column.
  const std::string cases[] = {"",
                               "Plain ASCII text",
                               "中文文本",
                               "Mixed 中文 and ASCII é ü ß ÿ",
                               "一二三 (U+4E00 cannot be compressed)",
                               "Ā after ÿ",
                               "ab",
                               "abc",
                               "line1\nline2\t\"quoted\" \\ back",
                               Utf8(0xFEFF) + "starts with U+FEFF",
                               ChineseText(255),
                               AsciiText(255),
                               "x"};
  // Row 0 holds NULL and row 1 the empty text, so a reader that confuses the two is caught.
  table.rows.push_back({std::int64_t{0}, kNull});
  std::int64_t id = 1;
  for (const std::string& text : cases) table.rows.push_back({id++, text});
  return table;
}

JetTable Memos() {
  JetTable table{"Memos", {{"Id", JetType::Long}, {"Body", JetType::Memo}, {"Note", JetType::Memo}}, {}};
  const std::string cases[] = {"",
                               AsciiText(10),
                               AsciiText(62),  // 64 bytes compressed: still in the row
                               AsciiText(63),  // 65 bytes: on a long-value page
                               AsciiText(1000),
                               ChineseText(1500),
                               ChineseText(2040),  // 4,080 bytes: the largest single record
                               ChineseText(2041),  // 4,082 bytes: a chain of two
                               AsciiText(3000),
                               ChineseText(3000),
                               AsciiText(100000),
                               ChineseText(100000),
                               MixedText(100000)};
  table.rows.push_back({std::int64_t{0}, kNull, kNull});
  std::int64_t id = 1;
  // Braced values are evaluated from left to right, so id has already grown when the note is
  // built: row 1 gets 10 characters and row 13 gets 70. The notes of the last two rows, 65 and 70
  // characters, thus pass the limit of 62 for staying in the row.
  for (const std::string& text : cases) table.rows.push_back({id++, text, AsciiText(static_cast<std::size_t>(id) * 5)});
  return table;
}

JetTable Numbers() {
  constexpr auto kMin32 = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax32 = std::numeric_limits<std::int32_t>::max();
  JetTable table{"Numbers",
                 {{"B", JetType::Byte},
                  {"I", JetType::Integer},
                  {"L", JetType::Long},
                  {"S", JetType::Single},
                  {"D", JetType::Double}},
                 {}};
  // The rows hold both ends of each integer range, the lowest double, and the smallest positive
  // float and double, which are denormal. 128 in the Byte column would turn negative if read as
  // signed, and 0.1 has no exact value as a Single.
  table.rows = {NumberRow(0, -32768, kMin32, 3.14159265358979, 0.1),
                NumberRow(255, 32767, kMax32, -1e30, -1.7976931348623157e308),
                NumberRow(1, 0, 0, 1.401298464324817e-45, 4.9406564584124654e-324), NumberRow(128, -1, -1, 0.1, 1e-300),
                Row(5)};
  return table;
}

JetTable Currencies() {
  JetTable table{"Currencies", {{"Id", JetType::Long}, {"Amount", JetType::Currency}}, {}};
  // Both ends of the 64-bit range are included, which a detour through double could not keep
  // exactly.
  const std::int64_t cases[] = {
      std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(), 0, -1, 1, 123456789, -50000};
  std::int64_t id = 0;
  for (std::int64_t ticks : cases) table.rows.push_back({id++, Money{ticks}});
  table.rows.push_back({id, kNull});
  return table;
}

JetTable Dates() {
  JetTable table{"Dates", {{"Id", JetType::Long}, {"At", JetType::DateTime}}, {}};
  // Jet counts days from 30 December 1899 and adds the time of day away from zero for earlier
  // dates. So 29 December 1899 at 6:00 is -1.25 and not -0.75; the 1850 case tests the same rule
  // further back.
  const DateTime cases[] = {DateTime::FromParts(100, 1, 1),
                            DateTime::FromParts(1899, 12, 30),
                            DateTime::FromParts(1899, 12, 29, 6, 0),
                            DateTime::FromParts(1900, 1, 1),
                            DateTime::FromParts(2100, 12, 31, 23, 59, 59),
                            DateTime::FromParts(9999, 12, 31),
                            DateTime::FromParts(9999, 12, 31, 23, 59, 59),
                            DateTime::FromParts(2020, 2, 29, 12, 34, 56, 789),
                            DateTime::FromParts(1850, 6, 15, 18, 30)};
  std::int64_t id = 0;
  for (DateTime at : cases) table.rows.push_back({id++, at});
  table.rows.push_back({id, kNull});
  return table;
}

JetTable Numerics() {
  JetTable table{"Numerics",
                 {{"Wide", JetType::Numeric, 255, 18, 4},
                  {"Whole", JetType::Numeric, 255, 28, 0},
                  {"Money", JetType::Numeric, 255, 10, 2},
                  {"Fraction", JetType::Numeric, 255, 5, 5}},
                 {}};
  auto row = [](const char* a, const char* b, const char* c, const char* d) {
    return Row{std::string(a), std::string(b), std::string(c), std::string(d)};
  };
  // The first Wide value uses all 18 digits, 14 before the point and 4 after. The last row of
  // texts holds spellings that differ from the plain form of the number: a plus sign, leading
  // zeros, a negative zero and a missing zero before the point.
  table.rows = {row("-12345678901234.5678", "9999999999999999999999999999", "-12.50", "0.12345"),
                row("0", "-1", "12.5", "-0.00001"), row("12.5", "-9999999999999999999999999999", "99999999.99", "0"),
                row("+0.0001", "0042", "-0", ".5"), Row(4)};
  return table;
}

JetTable Booleans() {
  JetTable table{"Booleans", {{"Id", JetType::Long}, {"Flag", JetType::Boolean}}, {}};
  // Jet keeps a Boolean in the row's null mask, so a NULL flag has no stored form apart from true
  // and false.
  table.rows = {{std::int64_t{0}, true}, {std::int64_t{1}, false}, {std::int64_t{2}, kNull}};
  return table;
}

JetTable ChineseNames() {
  JetTable table{"商品", {{"名称", JetType::Text, 20}, {"价格", JetType::Currency}}, {}};
  table.rows = {{std::string("苹果"), Money{35000}}, {std::string("梨"), Money{-1}}};
  return table;
}

// 255 columns, the most a table can have, with long names: the definition spans several pages.
JetTable Wide() {
  const JetType types[] = {JetType::Long, JetType::Text, JetType::Double, JetType::Boolean, JetType::Currency};
  JetTable table{"Wide", {}, {Row{}, Row{}}};
  // The type repeats every 5 columns and the NULLs of the second row every 3. As these share no
  // factor, each type occurs there both with a value and as NULL: Text is "t1" in column 1 and
  // NULL in column 6.
  for (int i = 0; i < 255; ++i) {
    const JetType type = types[i % 5];
    table.columns.push_back({"A column with a rather long name " + std::to_string(i), type, 10});
    const auto n = static_cast<std::int64_t>(i);
    // All five candidates are built for each column and the one at i % 5 is used, so this order
    // must match that of types. Dividing by 4 keeps the doubles exact.
    const zv::Value values[] = {n, "t" + std::to_string(n), n / 4.0, n % 2 == 0, Money{n * 100}};
    table.rows[0].push_back(values[i % 5]);
    table.rows[1].push_back(i % 3 == 0 ? kNull : values[i % 5]);
  }
  return table;
}

JetTable ManyRows() {
  JetTable table{"ManyRows",
                 {{"Id", JetType::Long},
                  {"Code", JetType::Text, 20},
                  {"Amount", JetType::Currency},
                  {"At", JetType::DateTime},
                  {"Flag", JetType::Boolean},
                  {"Note", JetType::Memo}},
                 {}};
  for (std::int64_t i = 0; i < 5000; ++i) {
    // The test for 100 comes first, so row 700 gets a long note although 7 divides it too. The 50
    // long notes grow from 2,500 to 7,400 characters, scattered among short notes and NULLs.
    const zv::Value note = i % 100 == 0 ? zv::Value(ChineseText(2500 + static_cast<std::size_t>(i)))
                           : i % 7 == 0 ? kNull
                                        : zv::Value("note " + std::to_string(i));
    // The amounts start at -25,000,000 and turn positive at row 2500, which gets 2,500. Codes keep
    // a width of seven characters, R100000 to R104999, and the times lie one hour apart.
    table.rows.push_back({i, "R" + std::to_string(100000 + i), Money{i * 10001 - 25'000'000},
                          DateTime{DateTime::FromParts(2000, 1, 1).millis + i * 3'600'000}, i % 3 == 0, note});
  }
  return table;
}

JetTable Customers() {
  JetTable table{"Kunden",
                 {{"Aktiv", JetType::Boolean},
                  {"Stufe", JetType::Byte},
                  {"Menge", JetType::Integer},
                  {"Nummer", JetType::Long},
                  {"Preis", JetType::Currency},
                  {"Gewicht", JetType::Single},
                  {"Anteil", JetType::Double},
                  {"Seit", JetType::DateTime},
                  {"Ort", JetType::Text, 40},
                  {"Name", JetType::Text, 60},
                  {"Notiz", JetType::Memo}},
                 {}};
  // 200 is above the range of a signed byte, and € is in code page 1252 but not in Latin-1, so a
  // plain Latin-1 conversion would lose it.
  table.rows.push_back({true, std::int64_t{200}, std::int64_t{-300}, std::int64_t{70000}, Money{98765}, 1.5, 0.125,
                        DateTime::FromParts(1997, 5, 6, 7, 8, 9), std::string("München"),
                        std::string("Rancé & Söhne"), std::string("Größe: 5 € ½ «gut»")});
  table.rows.push_back({false, std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, Money{4}, 5.5, 6.25,
                        DateTime::FromParts(1899, 12, 30), std::string(), std::string("Zoë"), std::string()});
  table.rows.push_back(Row(table.columns.size()));
  return table;
}

JetTable Notes() {
  JetTable table{"Notizen", {{"Id", JetType::Long}, {"Text", JetType::Memo}}, {}};
  // Code page 1252 takes one byte per character, so these are 5, 64, 66, 2,000 and 5,001 bytes
  // long. The last is longer than a 2,048-byte Jet 3 page and has to be split.
  const std::string cases[] = {"Rancé", std::string(64, 'k'), std::string(65, 'l') + "é", std::string(2000, 'm'),
                               std::string(5000, 'n') + "ü"};
  std::int64_t id = 1;
  for (const std::string& text : cases) table.rows.push_back({id++, text});
  return table;
}

// Rows from under 256 bytes to over 1,000, so that their offsets need one to three jumps.
JetTable LongRows() {
  JetTable table{"Breit", {{"Id", JetType::Long}}, {}};
  // Looping over a std::string leaves out the terminating zero, which a loop over the bare literal
  // would visit as a fifth character.
  for (char c : std::string("ABCD")) table.columns.push_back({std::string("Feld") + c, JetType::Text, 255});
  for (std::size_t length : {10, 120, 250, 255}) {
    Row row{static_cast<std::int64_t>(length)};
    // Each text is exactly length characters, the é included, and as many bytes in code page 1252.
    // The four together run from 40 bytes to 1,020.
    for (char c : std::string("ABCD")) row.push_back(std::string(length - 1, c) + "é");
    table.rows.push_back(std::move(row));
  }
  // NULL and empty text both take no bytes between two full columns, so neighbouring offsets
  // coincide here.
  table.rows.push_back({std::int64_t{0}, std::string(255, 'x'), kNull, std::string(), std::string(255, 'y')});
  return table;
}

}  // namespace

std::string AsciiText(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += AsciiAt(i);
  return out;
}

std::string ChineseText(std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += Utf8(ChineseAt(i));
  return out;
}

std::string MixedText(std::size_t count) {
  std::string out;
  // The divisor runs through 1 to 5, so the parity of the quotient changes irregularly. Positions
  // 0 to 4 are ASCII, 5 and 6 Chinese, 7 and 8 ASCII, 9 Chinese and 10 ASCII again.
  for (std::size_t i = 0; i < count; ++i) out += (i / (1 + i % 5)) % 2 == 0 ? Utf8(AsciiAt(i)) : Utf8(ChineseAt(i));
  return out;
}

JetDatabase InterestingDatabase() {
  JetDatabase db;
  db.tables = {AllTypes(),     Texts(),
               Memos(),        Numbers(),
               Currencies(),   Dates(),
               Numerics(),     Booleans(),
               ChineseNames(), JetTable{"NoRows", {{"Id", JetType::Long}, {"Name", JetType::Text, 50}}, {}},
               Wide(),         ManyRows()};
  return db;
}

JetDatabase Jet3Database() {
  JetDatabase db;
  // The texts of these tables must stay within this code page; the Chinese ones are therefore in a
  // database of their own.
  db.codePage = 1252;
  db.tables = {Customers(), Notes(), LongRows()};
  return db;
}

JetDatabase Jet3ChineseDatabase() {
  JetDatabase db;
  db.codePage = 936;
  JetTable goods{"商品", {{"编号", JetType::Long}, {"名称", JetType::Text, 20}, {"说明", JetType::Memo}}, {}};
  // Code page 936 takes two bytes for a Chinese character, so this memo is 3,000 bytes and exceeds
  // one Jet 3 page.
  goods.rows = {{std::int64_t{1}, std::string("店铺名称"), ChineseText(1500)},
                {std::int64_t{2}, std::string("Mixed 中文"), MixedText(30)}};
  db.tables = {goods};
  return db;
}
