#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "Expectations.h"
#include "LibmdbFile.h"
#include "WrittenDatabase.h"

using zv::mdbgen::JetColumn;
using zv::mdbgen::JetTable;
using zv::mdbgen::JetType;

namespace {

template <typename T>
T RawAs(const std::string& raw) {
  T value{};
  EXPECT_EQ(raw.size(), sizeof value);
  std::memcpy(&value, raw.data(), std::min(raw.size(), sizeof value));
  return value;
}

// libmdb formats dates only from 1899-12-30 to about 4637, to the second.
void ExpectDateText(zv::DateTime written, const std::string& text) {
  const double days = written.ToOleDays();
  if (days < 0 || days > 1e6 || written.millis % 1000 != 0) return;
  EXPECT_EQ(text, written.ToStorageText().substr(0, 19));
}

void ExpectFixed(const JetColumn& column, const zv::Value& written, const LibmdbCell& cell) {
  switch (column.type) {
    case JetType::Byte: EXPECT_EQ(RawAs<std::uint8_t>(cell.raw), std::get<std::int64_t>(written)); break;
    case JetType::Integer: EXPECT_EQ(RawAs<std::int16_t>(cell.raw), std::get<std::int64_t>(written)); break;
    case JetType::Long: EXPECT_EQ(RawAs<std::int32_t>(cell.raw), std::get<std::int64_t>(written)); break;
    case JetType::Single:
      EXPECT_EQ(std::bit_cast<std::uint32_t>(RawAs<float>(cell.raw)),
                std::bit_cast<std::uint32_t>(static_cast<float>(std::get<double>(written))));
      break;
    case JetType::Double:
      EXPECT_EQ(RawAs<std::uint64_t>(cell.raw), std::bit_cast<std::uint64_t>(std::get<double>(written)));
      break;
    case JetType::Currency:
      EXPECT_EQ(RawAs<std::int64_t>(cell.raw), std::get<zv::Money>(written).ticks);
      EXPECT_EQ(cell.text, expect::FixedPoint(std::get<zv::Money>(written).ticks, 4));
      break;
    case JetType::DateTime:
      EXPECT_EQ(RawAs<std::uint64_t>(cell.raw),
                std::bit_cast<std::uint64_t>(std::get<zv::DateTime>(written).ToOleDays()));
      ExpectDateText(std::get<zv::DateTime>(written), cell.text);
      break;
    case JetType::Numeric: EXPECT_EQ(cell.text, expect::Numeric(std::get<std::string>(written), column.scale)); break;
    default: FAIL() << "not a fixed-size type";
  }
}

void ExpectCell(const JetColumn& column, const zv::Value& written, const LibmdbCell& cell) {
  if (column.type == JetType::Boolean) {
    EXPECT_EQ(!cell.isNull, expect::BooleanOf(written));
    return;
  }
  ASSERT_EQ(cell.isNull, zv::IsNull(written));
  if (cell.isNull) return;
  if (column.type == JetType::Text || column.type == JetType::Memo) {
    const auto& text = std::get<std::string>(written);
    ASSERT_EQ(cell.text.size(), text.size());
    EXPECT_TRUE(cell.text == text) << "the text differs";
  } else {
    ExpectFixed(column, written, cell);
  }
}

void ExpectTableReadBack(const WrittenDatabase& written, const std::string& name) {
  const JetTable& table = written.Table(name);
  const LibmdbFile file(written.Path());
  EXPECT_EQ(file.DeclaredRows(name), table.rows.size());
  const std::vector<LibmdbRow> rows = file.Rows(name);
  ASSERT_EQ(rows.size(), table.rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    ASSERT_EQ(rows[r].size(), table.columns.size());
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      SCOPED_TRACE("column " + table.columns[c].name);
      ExpectCell(table.columns[c], table.rows[r][c], rows[r][c]);
    }
  }
}

int LibmdbType(JetType type) {
  switch (type) {
    case JetType::Boolean: return MDB_BOOL;
    case JetType::Byte: return MDB_BYTE;
    case JetType::Integer: return MDB_INT;
    case JetType::Long: return MDB_LONGINT;
    case JetType::Currency: return MDB_MONEY;
    case JetType::Single: return MDB_FLOAT;
    case JetType::Double: return MDB_DOUBLE;
    case JetType::DateTime: return MDB_DATETIME;
    case JetType::Text: return MDB_TEXT;
    case JetType::Memo: return MDB_MEMO;
    case JetType::Numeric: return MDB_NUMERIC;
  }
  return -1;
}

void ExpectTableReadBack(const std::string& name) { ExpectTableReadBack(WrittenDatabase::Interesting(), name); }

void ExpectCatalogListsTheUserTables(const WrittenDatabase& written) {
  std::vector<std::string> names;
  for (const JetTable& table : written.Db().tables) {
    if (!table.system) names.push_back(table.name);
  }
  EXPECT_EQ(LibmdbFile(written.Path()).UserTables(), names);
}

}  // namespace

TEST(JetLibmdbRoundTrip, CatalogListsTheUserTablesInOrder) {
  ExpectCatalogListsTheUserTables(WrittenDatabase::Interesting());
}

TEST(JetLibmdbRoundTrip, CatalogFlagsSystemTablesSo) {
  zv::mdbgen::JetDatabase db;
  db.tables = {JetTable{"Orders", {{"Id", JetType::Long}}, {{std::int64_t{1}}}},
               JetTable{"f_0A1B2C_Data", {{"FileName", JetType::Text, 80}}, {{std::string("photo.jpg")}}, true},
               JetTable{"Lines", {{"Qty", JetType::Integer}}, {{std::int64_t{2}}}}};
  const WrittenDatabase written(db);
  EXPECT_EQ(LibmdbFile(written.Path()).UserTables(), (std::vector<std::string>{"Orders", "Lines"}));
  ExpectTableReadBack(written, "f_0A1B2C_Data");
}

TEST(Jet3LibmdbRoundTrip, CatalogListsTheUserTables) {
  ExpectCatalogListsTheUserTables(WrittenDatabase::Jet3());
  ExpectCatalogListsTheUserTables(WrittenDatabase::Jet3Chinese());
}

TEST(Jet3LibmdbRoundTrip, ColumnsKeepNamesTypesAndByteSizes) {
  const WrittenDatabase& written = WrittenDatabase::Jet3Chinese();
  const std::vector<LibmdbColumn> columns = LibmdbFile(written.Path()).Columns("商品");
  ASSERT_EQ(columns.size(), 3u);
  EXPECT_EQ(columns[1].name, "名称");
  EXPECT_EQ(columns[1].type, MDB_TEXT);
  EXPECT_EQ(columns[1].size, 20);
  EXPECT_EQ(columns[2].type, MDB_MEMO);
}

TEST(Jet3LibmdbRoundTrip, EveryTypeWithCodePage1252Texts) { ExpectTableReadBack(WrittenDatabase::Jet3(), "Kunden"); }
TEST(Jet3LibmdbRoundTrip, MemosInlineOnOneLongValuePageAndChained) {
  ExpectTableReadBack(WrittenDatabase::Jet3(), "Notizen");
}
TEST(Jet3LibmdbRoundTrip, RowsPastTheOneByteOffsets) { ExpectTableReadBack(WrittenDatabase::Jet3(), "Breit"); }
TEST(Jet3LibmdbRoundTrip, ChineseInCodePage936) { ExpectTableReadBack(WrittenDatabase::Jet3Chinese(), "商品"); }

TEST(JetLibmdbRoundTrip, ColumnsKeepNamesTypesAndSizes) {
  const WrittenDatabase& written = WrittenDatabase::Interesting();
  const LibmdbFile file(written.Path());
  for (const JetTable& table : written.Db().tables) {
    const std::vector<LibmdbColumn> columns = file.Columns(table.name);
    ASSERT_EQ(columns.size(), table.columns.size()) << table.name;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      const JetColumn& column = table.columns[c];
      SCOPED_TRACE(table.name + "." + column.name);
      EXPECT_EQ(columns[c].name, column.name);
      EXPECT_EQ(columns[c].type, LibmdbType(column.type));
      if (column.type == JetType::Text) {
        EXPECT_EQ(columns[c].size, 2 * column.length);
      }
      if (column.type == JetType::Numeric) {
        EXPECT_EQ(columns[c].precisionByte, column.precision);
        EXPECT_EQ(columns[c].scaleByte, column.scale);
      }
    }
  }
}

// Row by row of the Memos table: in the row (0x80), one long-value record (0x40), a chain (0x00).
TEST(JetLibmdbRoundTrip, MemosTakeAllThreeStorageForms) {
  const std::vector<int> expected = {0x80, 0x80, 0x80, 0x40, 0x40, 0x40, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
  const std::vector<LibmdbRow> rows = LibmdbFile(WrittenDatabase::Interesting().Path()).Rows("Memos");
  ASSERT_EQ(rows.size(), expected.size() + 1);
  EXPECT_TRUE(rows[0][1].isNull);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_GE(rows[i + 1][1].raw.size(), 12u);
    EXPECT_EQ(static_cast<unsigned char>(rows[i + 1][1].raw[3]), expected[i]) << "row " << i + 1;
  }
}

TEST(JetLibmdbRoundTrip, TablesOnFewPagesUseInlineUsageMaps) {
  const LibmdbFile file(WrittenDatabase::Interesting().Path());
  EXPECT_EQ(file.UsageMapType("ManyRows"), 0);
  EXPECT_EQ(file.UsageMapType("NoRows"), 0);
}

TEST(JetLibmdbRoundTrip, AllTypes) { ExpectTableReadBack("AllTypes"); }
TEST(JetLibmdbRoundTrip, TextsKeepNullEmptyChineseAndMixed) { ExpectTableReadBack("Texts"); }
TEST(JetLibmdbRoundTrip, MemosInlineOnOneLongValuePageAndChained) { ExpectTableReadBack("Memos"); }
TEST(JetLibmdbRoundTrip, NumbersAtTheirLimits) { ExpectTableReadBack("Numbers"); }
TEST(JetLibmdbRoundTrip, CurrenciesAtTheirLimits) { ExpectTableReadBack("Currencies"); }
TEST(JetLibmdbRoundTrip, Dates) { ExpectTableReadBack("Dates"); }
TEST(JetLibmdbRoundTrip, Numerics) { ExpectTableReadBack("Numerics"); }
TEST(JetLibmdbRoundTrip, Booleans) { ExpectTableReadBack("Booleans"); }
TEST(JetLibmdbRoundTrip, ChineseTableAndColumnNames) { ExpectTableReadBack("商品"); }
TEST(JetLibmdbRoundTrip, TableWithoutRows) { ExpectTableReadBack("NoRows"); }
TEST(JetLibmdbRoundTrip, DefinitionOverSeveralPages) { ExpectTableReadBack("Wide"); }
TEST(JetLibmdbRoundTrip, FiveThousandRows) { ExpectTableReadBack("ManyRows"); }
