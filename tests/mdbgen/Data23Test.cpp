/*
 * Checks the two generated 2.3 databases, the sample and the synthetic one, as JetDatabase
 * objects. Each is held against Schema23Tables for its shape, its cells against the type and
 * length of their columns, and its key columns against the table they refer to. The helpers for
 * cells and references gather what is wrong as lines or sets of texts instead of stopping at the
 * first mismatch, so a failed expectation prints the offending rows or keys. They keep no state
 * between calls, so the tests do not depend on their order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "mdbgen/Synthetic23.h"

using namespace zv;
using namespace zv::mdbgen;

namespace {

// Counts the bytes that are not UTF-8 continuation bytes (binary 10xxxxxx), one for each
// character: "店" is E5 BA 97, of which only E5 counts.
std::size_t CodePoints(const std::string& text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

// Both bounds are included. A cell holding another alternative, even a bool or a double of fitting
// value, gives false, as get_if then returns null.
bool IntegerIn(const Value& cell, std::int64_t low, std::int64_t high) {
  const auto* i = std::get_if<std::int64_t>(&cell);
  return i && *i >= low && *i <= high;
}

// Whether a cell holds what the writer expects for the column's type.
bool Fits(const Value& cell, const JetColumn& column) {
  // NULL is accepted before the type is looked at, so it fits a Boolean column too.
  if (IsNull(cell)) return true;
  switch (column.type) {
    case JetType::Boolean: return std::holds_alternative<bool>(cell);
    case JetType::Byte: return IntegerIn(cell, 0, 255);
    case JetType::Integer: return IntegerIn(cell, INT16_MIN, INT16_MAX);
    case JetType::Long: return IntegerIn(cell, INT32_MIN, INT32_MAX);
    case JetType::Currency: return std::holds_alternative<Money>(cell);
    case JetType::Single:
    case JetType::Double: return std::holds_alternative<double>(cell);
    case JetType::DateTime: return std::holds_alternative<DateTime>(cell);
    case JetType::Text: {
      const auto* text = std::get_if<std::string>(&cell);
      // The declared length is in characters, not bytes: three Chinese characters take nine bytes
      // of UTF-8 and still fit a length of 3.
      return text && CodePoints(*text) <= static_cast<std::size_t>(column.length);
    }
    // A Numeric travels as decimal text, not as a double, which could not hold all its digits
    // exactly. Neither type is held to a length here.
    case JetType::Memo:
    case JetType::Numeric: return std::holds_alternative<std::string>(cell);
  }
  return false;
}

// One line per row with the wrong number of cells and per cell that does not fit its column.
std::vector<std::string> CellProblems(const JetDatabase& database) {
  std::vector<std::string> problems;
  for (const JetTable& table : database.tables) {
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
      const Row& row = table.rows[r];
      // Rows are numbered from 1 in the messages, while r counts from 0.
      std::string where = table.name + " row " + std::to_string(r + 1);
      if (row.size() != table.columns.size()) {
        problems.push_back(where + ": " + std::to_string(row.size()) + " cells");
        // Without equal counts the cells cannot be paired with columns, and a longer row would
        // index past the end of the columns. Such a row gives one line and its cells are skipped.
        continue;
      }
      for (std::size_t c = 0; c < row.size(); ++c) {
        if (!Fits(row[c], table.columns[c])) problems.push_back(where + ": " + table.columns[c].name);
      }
    }
  }
  return problems;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Tables and columns are compared by position, so their order is part of what is checked. The
// function returns void because the ASSERT macros leave it with a plain return; the asserts on the
// sizes must come before the loops, which index both sides with one counter.
void ExpectSchemaShape(const JetDatabase& database) {
  std::vector<JetTable> schema = Schema23Tables();
  ASSERT_EQ(database.tables.size(), schema.size());
  for (std::size_t t = 0; t < schema.size(); ++t) {
    const JetTable& table = database.tables[t];
    ASSERT_EQ(table.name, schema[t].name);
    ASSERT_EQ(table.columns.size(), schema[t].columns.size()) << table.name;
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
      const JetColumn& got = table.columns[c];
      const JetColumn& want = schema[t].columns[c];
      EXPECT_EQ(got.name, want.name) << table.name;
      EXPECT_TRUE(got.type == want.type && got.length == want.length) << table.name << "." << got.name;
    }
  }
}

// The match is exact in case, so "CustomerID" of kx_Trade and "customerID" of kx_Customer are not
// interchangeable. An unknown name throws, which fails the test instead of letting it read another
// column.
std::size_t ColumnIndex(const JetTable& table, std::string_view column) {
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (table.columns[c].name == column) return c;
  }
  throw std::out_of_range("no column " + std::string(column));
}

// The texts of one column, NULL read as the empty text as the upgrade reads it.
std::multiset<std::string> Texts(const JetDatabase& database, std::string_view table, std::string_view column) {
  // Only for text columns: std::get throws on a cell that is neither NULL nor a string. Repeated
  // texts are kept, so the size of the result is the table's row count.
  const JetTable& t = FindTable(database, table);
  std::size_t c = ColumnIndex(t, column);
  std::multiset<std::string> texts;
  for (const Row& row : t.rows) texts.insert(IsNull(row[c]) ? std::string() : std::get<std::string>(row[c]));
  return texts;
}

// The distinct texts of `from` that `to` does not hold.
std::set<std::string> Missing(const JetDatabase& database, std::string_view fromTable, std::string_view fromColumn,
                              std::string_view toTable, std::string_view toColumn) {
  // Works one way only: a key in `to` that nothing refers to is not reported. A NULL reference
  // arrives as "" and so counts as missing unless `to` holds an empty text as well. However many
  // rows share a stray key, it is listed once.
  std::multiset<std::string> known = Texts(database, toTable, toColumn);
  std::set<std::string> missing;
  for (const std::string& text : Texts(database, fromTable, fromColumn)) {
    if (!known.contains(text)) missing.insert(text);
  }
  return missing;
}

using TextSet = std::set<std::string>;

}  // namespace

TEST(Sample23, HasTheTablesAndColumnsOfTheSchema) { ExpectSchemaShape(MakeSample23()); }

TEST(Sample23, EveryCellFitsItsColumn) {
  std::vector<std::string> problems = CellProblems(MakeSample23());
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

TEST(Sample23, IsProtectedByThePassword) { EXPECT_EQ(MakeSample23().password, "pelmur"); }

TEST(Sample23, SettingsAreOneRowWithRemarkControl) {
  JetDatabase sample = MakeSample23();
  const JetTable& settings = FindTable(sample, "kx_baseInfo");
  // Asserted rather than expected, since the next line reads rows[0].
  ASSERT_EQ(settings.rows.size(), 1u);
  // A NULL would fail here, although Fits lets it pass.
  EXPECT_TRUE(std::holds_alternative<bool>(settings.rows[0][ColumnIndex(settings, "bRemarkControl")]));
}

// The sets are compared for equality, so the test fails both when a stranger is lost from the
// sample and when a new one slips in by mistake. "" stands for rows whose reference is NULL or
// empty, while a text such as "9999" names a row that the other table does not have.
TEST(Sample23, OnlyTheDeliberateStrangersAreMissing) {
  JetDatabase s = MakeSample23();
  EXPECT_EQ(Missing(s, "kx_Trade", "CustomerID", "kx_Customer", "customerID"), (TextSet{"", "散客"}));
  EXPECT_EQ(Missing(s, "kx_Trade", "Shop", "kx_Shop", "Name"), (TextSet{"", "已关闭的店"}));
  EXPECT_EQ(Missing(s, "kx_Trade", "sndStyle", "kx_SndStyle", "Style"), (TextSet{"", "宅急送"}));
  EXPECT_EQ(Missing(s, "kx_TradeGoods", "TradeID", "kx_Trade", "ID"), (TextSet{"9999"}));
  EXPECT_EQ(Missing(s, "kx_TradeLog", "TradeID", "kx_Trade", "ID"), (TextSet{"9999"}));
  EXPECT_EQ(Missing(s, "kx_TradeGoods", "GoodsNO", "kx_Goods", "GoodsNO"), (TextSet{"OLD-999"}));
  EXPECT_EQ(Missing(s, "kx_CustomerScore", "Customer", "kx_Customer", "customerID"), (TextSet{"散客"}));
  EXPECT_EQ(Missing(s, "kx_GoodsFit_Detail", "ID", "kx_GoodsFit", "ID"), (TextSet{"99"}));
  EXPECT_EQ(Missing(s, "es_OrderDetail", "OrderID", "es_TradeLog", "OrderID"), (TextSet{"ORPHAN-1"}));
  EXPECT_EQ(Missing(s, "kx_StockIN_Detail", "ID", "kx_StockIN", "ID"), (TextSet{"RK99"}));
  EXPECT_EQ(Missing(s, "kx_StockOut_Detail", "ID", "kx_StockOut", "ID"), (TextSet{"77"}));
}

TEST(Sample23, HasMoreTradeFlagsThanSlotsWithAnEmptyOne) {
  JetDatabase sample = MakeSample23();
  std::multiset<std::string> flags = Texts(sample, "kx_TradeFlag", "sFlag");
  // Counts rows, the empty flag and any repeats included, so at least seven are needed.
  EXPECT_GT(flags.size(), 6u);
  EXPECT_TRUE(flags.contains(""));
}

TEST(Synthetic23, HasTheTablesAndColumnsOfTheSchema) { ExpectSchemaShape(MakeSynthetic23(200)); }

TEST(Synthetic23, EveryCellFitsItsColumn) {
  std::vector<std::string> problems = CellProblems(MakeSynthetic23(200));
  EXPECT_TRUE(problems.empty()) << Lines(problems);
}

// The expectations are ratios to the number of orders: about one customer to three orders, three
// goods rows and two log rows to each order. The tolerances leave room for varying counts; 9000
// give or take 600 is 2.8 to 3.2 goods rows an order.
TEST(Synthetic23, ScalesWithTheOrders) {
  JetDatabase db = MakeSynthetic23(3000);
  EXPECT_EQ(db.password, "pelmur");
  EXPECT_EQ(FindTable(db, "kx_Trade").rows.size(), 3000u);
  EXPECT_NEAR(static_cast<double>(FindTable(db, "kx_Customer").rows.size()), 1000, 10);
  EXPECT_EQ(FindTable(db, "kx_Goods").rows.size(), 60u);
  EXPECT_NEAR(static_cast<double>(FindTable(db, "kx_TradeGoods").rows.size()), 9000, 600);
  EXPECT_NEAR(static_cast<double>(FindTable(db, "kx_TradeLog").rows.size()), 6000, 400);
  // The number of goods has a floor: 3000 orders give 60, but 10 orders still give 50.
  EXPECT_EQ(FindTable(MakeSynthetic23(10), "kx_Goods").rows.size(), 50u);
}

// Unlike the sample, the synthetic data has no strangers. An empty set also means that no
// reference is NULL or empty, unless the other table holds an empty key.
TEST(Synthetic23, EveryReferenceFindsItsRow) {
  JetDatabase db = MakeSynthetic23(500);
  EXPECT_EQ(Missing(db, "kx_Trade", "CustomerID", "kx_Customer", "customerID"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_Trade", "Shop", "kx_Shop", "Name"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_Trade", "sndStyle", "kx_SndStyle", "Style"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_TradeGoods", "TradeID", "kx_Trade", "ID"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_TradeGoods", "GoodsNO", "kx_Goods", "GoodsNO"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_TradeLog", "TradeID", "kx_Trade", "ID"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_CustomerScore", "Customer", "kx_Customer", "customerID"), TextSet{});
  // es_TradeLog is tied to an order by the order's TradeNO, held in TradeURL, and not by its ID.
  EXPECT_EQ(Missing(db, "es_TradeLog", "TradeURL", "kx_Trade", "TradeNO"), TextSet{});
  EXPECT_EQ(Missing(db, "es_OrderDetail", "OrderID", "es_TradeLog", "OrderID"), TextSet{});
  EXPECT_EQ(Missing(db, "es_OrderDetail", "GoodsNO", "kx_Goods", "GoodsNO"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_GoodsFit_Detail", "ID", "kx_GoodsFit", "ID"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_StockIN_Detail", "ID", "kx_StockIN", "ID"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_StockOut_Detail", "GoodsNO", "kx_Goods", "GoodsNO"), TextSet{});
  EXPECT_EQ(Missing(db, "kx_Pic_Path", "GoodsNO", "kx_Goods", "GoodsNO"), TextSet{});
}

// Whole rows are compared, so anything in the generator that varies between runs with one seed,
// such as the current time in a cell, would break the first two expectations. The last one shows
// that the seed is really used.
TEST(Synthetic23, TheSeedDecidesTheData) {
  JetDatabase first = MakeSynthetic23(100, 7);
  JetDatabase again = MakeSynthetic23(100, 7);
  JetDatabase other = MakeSynthetic23(100, 8);
  EXPECT_TRUE(FindTable(first, "kx_Trade").rows == FindTable(again, "kx_Trade").rows);
  EXPECT_TRUE(FindTable(first, "kx_Customer").rows == FindTable(again, "kx_Customer").rows);
  EXPECT_FALSE(FindTable(first, "kx_Trade").rows == FindTable(other, "kx_Trade").rows);
}
