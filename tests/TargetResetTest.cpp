#include "upgrade/TargetReset.h"

#include <gtest/gtest.h>

#include "FakeStepFrame.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "targets/EmbeddedTarget.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"

using namespace zv;

namespace {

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
  auto kept = [&] {
    return std::vector<std::int64_t>{Count(db, "G_Cfg_RecordFlag"), Count(db, "G_Cfg_DefineField"),
                                     Count(db, "G_Cfg_Sys")};
  };
  auto keptBefore = kept();

  FakeStepFrame frame;
  UpgradeContext context(db, db, frame);
  ClearTables(context);

  for (std::string_view table : kResetTables) EXPECT_EQ(Count(db, std::string(table)), 0) << table;
  EXPECT_EQ(kept(), keptBefore);
  EXPECT_EQ(frame.maximum, 160);
  EXPECT_EQ(frame.position, 159);
  ASSERT_EQ(frame.statuses.size(), 159u);
  EXPECT_EQ(frame.statuses.front(), "删除：G_API_TradeGoods");
  EXPECT_EQ(frame.statuses.back(), "删除：G_sys_NOPlan_pos");
  EXPECT_EQ(frame.messagePumps, 0);
}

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
  EXPECT_EQ(Count(db, "G_Trade_TradeList"), 1);
  EXPECT_EQ(frame.statuses.back(), "删除：G_Cfg_BOMList");
}
