/*
 * Checks the emptying of a 3.0 target and the two looks taken at it beforehand: which tables or
 * columns are missing, and which existing rows would be lost. Each test builds its own embedded
 * database in a temporary directory, changes it and then opens it through OpenTestTarget. The gap
 * and row checks are parameterized: a case holds a SQLite script and the exact result expected
 * after it, and an empty script leaves the database fresh.
 */
#include "upgrade/TargetReset.h"

#include <gtest/gtest.h>

#include "FakeStepFrame.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "targets/EmbeddedTarget.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "upgrade/ExistingRows.h"
#include "upgrade/TargetGaps.h"

using namespace zv;

namespace {

// The table name becomes part of the SQL text. A count gives one row with one cell even for an
// empty table, so at() throws only if the select itself returned something unexpected.
std::int64_t Count(Connection& db, const std::string& table) {
  return modes::ReadInteger(db.Select("select count(*) from " + table).rows.at(0).at(0));
}

}  // namespace

TEST(TargetReset, EmptiesEveryListedTableAndKeepsTheSettings) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("zv30.db"), false);
  std::unique_ptr<Connection> target = OpenTestTarget(dir.File("zv30.db"));
  Connection& db = *target;
  db.Execute("insert into G_Cfg_WareHouseList (WarehouseID, WarehouseName) values (1, 'A')");
  db.Execute("insert into G_sys_NOPlan_pos (RecID) values (1)");
  db.Execute("insert into G_Trade_TradeList (TradeID, TradeNO) values (7, 'T7')");
  // Queries anew at each call. The counts before and after are compared with each other, so the
  // test does not depend on how many rows a fresh database has in these tables.
  auto kept = [&] {
    return std::vector<std::int64_t>{Count(db, "G_Cfg_RecordFlag"), Count(db, "G_Cfg_DefineField"),
                                     Count(db, "G_Cfg_Sys")};
  };
  auto keptBefore = kept();

  FakeStepFrame frame;
  // There is no 2.3 file here, so the same connection serves as source and target.
  UpgradeContext context(db, db, frame);
  ClearTables(context);

  for (std::string_view table : kResetTables) EXPECT_EQ(Count(db, std::string(table)), 0) << table;
  EXPECT_EQ(kept(), keptBefore);
  // The maximum is one more than the 159 tables, so the bar ends one short of full.
  EXPECT_EQ(frame.maximum, 160);
  EXPECT_EQ(frame.position, 159);
  // Stops the test on a wrong count, because front and back below need a list that is not empty.
  ASSERT_EQ(frame.statuses.size(), 159u);
  EXPECT_EQ(frame.statuses.front(), "删除：G_API_TradeGoods");
  EXPECT_EQ(frame.statuses.back(), "删除：G_sys_NOPlan_pos");
  EXPECT_EQ(frame.messagePumps, 0);
}

// G_API_TradeList comes before the dropped table in the reset order and G_Trade_TradeList after
// it, so their counts show how far the reset got.
TEST(TargetReset, StopsAtAMissingTableWithTheEarlierOnesEmptied) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("zv30.db"), false);
  std::unique_ptr<Connection> target = OpenTestTarget(dir.File("zv30.db"));
  Connection& db = *target;
  db.Execute("insert into G_API_TradeList (BillID) values (1)");
  db.Execute("insert into G_Trade_TradeList (TradeID, TradeNO) values (7, 'T7')");
  db.Execute("drop table G_Cfg_BOMList");

  FakeStepFrame frame;
  UpgradeContext context(db, db, frame);
  EXPECT_THROW(ClearTables(context), Error);
  EXPECT_EQ(Count(db, "G_API_TradeList"), 0);
  // Nothing is rolled back: the first table stays empty, while this one was never reached and
  // keeps its row.
  EXPECT_EQ(Count(db, "G_Trade_TradeList"), 1);
  // The status is set before the table is emptied, so the last one names the table that failed.
  EXPECT_EQ(frame.statuses.back(), "删除：G_Cfg_BOMList");
}

namespace {

struct TargetGapCase {
  // Becomes part of the test's name, where googletest takes only letters, digits and underscores,
  // and must be unique among the cases.
  const char* name;
  const char* change;  // what the 3.0 database lacks, as a SQLite script
  // Compared as a whole list, so the order of the messages counts too.
  std::vector<std::string> gaps;
};

class TargetGaps : public ::testing::TestWithParam<TargetGapCase> {};

}  // namespace

// Every table the reset empties and every table and column the tasks write is looked for
// before the reset: a gap is named, anything else is no gap.
TEST_P(TargetGaps, AreNamedByTableAndColumn) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("zv30.db"), false);
  // The temporary connection is gone at the end of this statement, so the script's change is
  // finished before the target is opened.
  if (*GetParam().change) SqliteConnection(dir.File("zv30.db")).RunScript(GetParam().change);
  std::unique_ptr<Connection> target = OpenTestTarget(dir.File("zv30.db"));
  EXPECT_EQ(FindTargetGaps(*target), GetParam().gaps);
}

// In the last case the table is renamed by way of zv_moved, because SQLite also ignores letter
// case in names and would see g_cfg_sys as already taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetGaps,
    ::testing::Values(
        TargetGapCase{"Fresh", "", {}},
        TargetGapCase{"NoNotes", "drop table G_OA_Notes;", {"3.0数据库中没有表 G_OA_Notes"}},
        TargetGapCase{"NoSettings", "drop table G_Cfg_Sys;", {"3.0数据库中没有表 G_Cfg_Sys"}},
        TargetGapCase{"NoResetOnlyTable", "drop table G_Money_Bonus_His;", {"3.0数据库中没有表 G_Money_Bonus_His"}},
        TargetGapCase{"NoWrittenColumn", "alter table G_Goods_GoodsList drop column GoodsName;",
                      {"3.0数据库的 G_Goods_GoodsList 中没有列 GoodsName"}},
        TargetGapCase{"TwoGaps", "alter table G_OA_Notes drop column Summary; drop table G_Stock_StockOut;",
                      {"3.0数据库的 G_OA_Notes 中没有列 Summary", "3.0数据库中没有表 G_Stock_StockOut"}},
        // Names that differ only in letter case are the same name, as on SQL Server.
        TargetGapCase{"OtherLetterCase",
                      "alter table G_OA_Notes rename column Summary to SUMMARY; "
                      "alter table G_Cfg_Sys rename to zv_moved; alter table zv_moved rename to g_cfg_sys;",
                      {}}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct ExistingRowsCase {
  const char* name;
  const char* rows;  // rows typed into a fresh 3.0 database, as a SQLite script
  // The whole description, which is empty when there is nothing to ask about.
  const char* said;
};

class ExistingRows : public ::testing::TestWithParam<ExistingRowsCase> {};

}  // namespace

// Any table the reset empties that holds rows beyond a fresh database's makes the run ask
// (or, on the command line, need --replace-existing), the main objects named first.
TEST_P(ExistingRows, AnyRowTheResetWouldEmptyIsNamed) {
  TempDir dir;
  CreateEmbeddedTarget(dir.File("zv30.db"), false);
  if (*GetParam().rows) SqliteConnection(dir.File("zv30.db")).RunScript(GetParam().rows);
  std::unique_ptr<Connection> target = OpenTestTarget(dir.File("zv30.db"));
  // The text is compared exactly, including the order of the objects, their counts and the
  // punctuation.
  EXPECT_EQ(DescribeExistingRows(*target), GetParam().said);
}

// Stock-in and stock-out bills share one label, and rows in a table the reset keeps are not
// mentioned. Order lines are listed by themselves only when there are no orders: in
// MainObjectsFirst the rows in G_Trade_GoodsList and G_Customer_Score go unnamed beside their
// order and customer, while G_Money_Bonus is still listed. Other tables appear under their plain
// name or, where there is a word for them, with that word in front.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExistingRows,
    ::testing::Values(
        ExistingRowsCase{"Fresh", "", ""},
        ExistingRowsCase{"KeptSettingsOnly", "insert into G_Cfg_RecordFlag (FlagID, FlagName) values (99, 'x');", ""},
        ExistingRowsCase{"OnlyCustomers", "insert into G_Customer_CustomerList (CustomerID) values (1);", "客户 1 条"},
        ExistingRowsCase{"OnlyGoods", "insert into G_Goods_GoodsList (GoodsID) values (1), (2);", "货品 2 条"},
        ExistingRowsCase{"OnlyStockIn", "insert into G_Stock_StockIN (StockINID) values (1);", "出入库单 1 条"},
        ExistingRowsCase{"OnlyStockOut", "insert into G_Stock_StockOut (StockOutID) values (1);", "出入库单 1 条"},
        ExistingRowsCase{"OnlyNotes", "insert into G_OA_Notes (Summary) values ('a'), ('b'), ('c');", "便签 3 条"},
        ExistingRowsCase{"OnlyProviders", "insert into G_Cfg_ProviderList (ProviderID) values (1);", "供应商 1 条"},
        ExistingRowsCase{"OnlyPlatformOrders", "insert into G_API_TradeList (BillID) values (1);", "平台订单 1 条"},
        ExistingRowsCase{"OnlyRights", "insert into G_Sys_Right (RightID) values (1);", "其他表中的记录：G_Sys_Right 1 条"},
        ExistingRowsCase{"OrderLinesWithoutOrders", "insert into G_Trade_GoodsList (TradeID) values (1);",
                         "其他表中的记录：G_Trade_GoodsList 1 条"},
        ExistingRowsCase{"MainObjectsFirst",
                         "insert into G_OA_Notes (Summary) values ('a');"
                         "insert into G_Money_Bonus (BonusID) values (1);"
                         "insert into G_Customer_Score (CustomerID) values (1);"
                         "insert into G_Customer_CustomerList (CustomerID) values (1);"
                         "insert into G_Trade_TradeList (TradeID, TradeNO) values (7, 'T7');"
                         "insert into G_Trade_GoodsList (TradeID) values (7);",
                         "订单 1 条、客户 1 条、便签 1 条，以及其他表中的记录：G_Money_Bonus 1 条"},
        ExistingRowsCase{"OtherTablesInTheShopsWords",
                         "insert into G_Cfg_CustomerClass (ClassID, ClassName) values (1, 'a'), (2, 'b');"
                         "insert into G_Cfg_MemberGrade (MemberGradeID) values (1);",
                         "其他表中的记录：客户类别（G_Cfg_CustomerClass）2 条、会员等级（G_Cfg_MemberGrade）1 条"}),
    [](const auto& info) { return std::string(info.param.name); });
