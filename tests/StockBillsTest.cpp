/*
 * Runs the stock-in and stock-out routines over a generated 2.3 file and checks the bill and line
 * rows that reach the 3.0 target. The fixture's constructor adds the reference rows, a test adds
 * its own bills and lines, and Run then writes the file and runs the routines on one context. Rows
 * have to be added before Run, because the file is written there; the context, and what is read
 * from it, exists only afterwards. Where both kinds of bill behave alike, a test loops over
 * kKinds, which holds the table and column names that differ.
 */
#include "StepTest.h"
#include "steps/Steps.h"

using namespace zv;

namespace {

using Text = std::string;

// Ticks are ten-thousandths: M(123456) comes back from the target as 12.3456, and M(50000) is a
// price of 5.
Money M(std::int64_t ticks) { return Money{ticks}; }

// A run up to the goods: provider 义乌'批发, position A-01, goods G1 (with the spec M) and
// G2 (without specs), then the stock routines.
class StockBillsTest : public StepTest {
 protected:
  StockBillsTest() {
    Add("kx_Provider", {{"Name", Text("义乌'批发")}});
    Add("kx_place", {{"Place", Text("A-01")}});
    for (const char* goodsNo : {"G1", "G2"}) AddGoods(goodsNo);
  }

  // Hides the base Run. The spec can only be inserted between the goods and the stock routines:
  // its GoodsID exists once UpgradeGoods has run, and the stock lines look the spec up. The stock
  // routines are called on the same context, which still holds what the earlier ones left there,
  // such as the warehouse id.
  void Run() {
    StepTest::Run({UpgradeBaseData, UpgradeGoods});
    target_->Execute("update G_Goods_GoodsList set bMultiSpec=1 where GoodsNO='G1'");
    target_->Execute("insert into G_Goods_GoodsSpec (GoodsID, SpecID, SpecName) "
                     "select GoodsID, 77, 'M' from G_Goods_GoodsList where GoodsNO='G1'");
    UpgradeStockIn(*context_);
    UpgradeStockOut(*context_);
  }

  // Usable only after Run and for a goods number that was carried over, since the first row is
  // taken unchecked. The number goes into the SQL text as it is, so it must hold no quote.
  std::string GoodsId(const char* goodsNo) {
    return Rows("select GoodsID as A from G_Goods_GoodsList where GoodsNO='" + Text(goodsNo) + "'")[0][0];
  }
  // The context is created in Run, so this has no value to read before it.
  std::string Warehouse() const { return std::to_string(context_->cachedWarehouseId); }
};

// What tells the two kinds apart where the tests treat them alike.
struct BillKind {
  const char* bills;
  const char* lines;
  // The status column of the 2.3 table; in the target both kinds call it curStatus.
  const char* statusColumn;
  const char* targetBills;
  const char* targetLines;
  // The key of the target bill, which its lines carry in their BillID. The bill's own BillID is
  // something else: the bill number as text, such as RK001.
  const char* idField;
};

constexpr BillKind kKinds[] = {
    {"kx_StockIN", "kx_StockIN_Detail", "curStatus", "G_Stock_StockIN", "G_Stock_StockINDetail", "StockINID"},
    {"kx_StockOut", "kx_StockOut_Detail", "Status", "G_Stock_StockOut", "G_Stock_StockOutDetail", "StockOutID"},
};

}  // namespace

TEST_F(StockBillsTest, StockInBillTakesEveryColumn) {
  Add("kx_StockIN", {{"ID", Text("1")}, {"BillID", Text("RK001")}, {"Provider", Text("义乌'批发")},
                     {"curStatus", Text("已审核")}, {"Date", DateTime::FromParts(2011, 1, 5, 9, 30)},
                     {"Value", M(123456)}, {"Remark", Text("年前备货")}, {"Reason", Text("采购入库")}});
  Run();
  // One provider was added, so the first row is the one the bill must point at.
  std::string provider = Rows("select ProviderID as A from G_Cfg_ProviderList")[0][0];
  // The single Date fills both regDate and CHKTime, the status 已审核 becomes 1, and the 123456 ticks
  // of Value become a GoodsTotal of 12.3456.
  EXPECT_EQ(Rows("select BillID, ProviderID, WareHouseID, PriceSpec, PriceDis, regDate, regOperator, GoodsTotal, "
                 "OtherFee, FlagID, Remark, LogisticID, LogisticFee, LogisticNO, curStatus, theCause, CHKTime, "
                 "bChgCost from G_Stock_StockIN"),
            (Table{{"RK001", provider, Warehouse(), "", "1", "2011-01-05 09:30:00", "2.1个人版升级", "12.3456", "0",
                    "0", "年前备货", "0", "0", "", "1", "采购入库", "2011-01-05 09:30:00", "True"}}));
  EXPECT_EQ(Rows("select CHKOperator from G_Stock_StockIN"), (Table{{""}}));  // not set: the default
  // Zero is also what a failed lookup gives, so with a provider id of zero the comparison above
  // would pass without the name being found.
  EXPECT_NE(provider, "0");
  // The stock-out routine announces its table even though this test adds no stock-out bill.
  EXPECT_EQ(frame_.statuses.back(), "升级：kx_StockOut");
}

TEST_F(StockBillsTest, StockOutBillTakesEveryColumnWhateverItsLinesAddUpTo) {
  Add("kx_StockOut", {{"ID", Text("1")}, {"BillID", Text("CK001")}, {"Status", Text("已审核")},
                      {"Date", DateTime::FromParts(2011, 1, 6, 15, 0, 1)}, {"Remark", Text("破损报废")},
                      {"Reason", Text("报损")}});
  // The line is worth 3 x 5 = 15, yet GoodsTotal is expected to stay 0: the total is not summed
  // from the lines.
  Add("kx_StockOut_Detail", {{"ID", Text("1")}, {"GoodsNO", Text("G2")}, {"Count", 3.0}, {"Price", M(50000)}});
  Run();
  EXPECT_EQ(Rows("select BillID, WareHouseID, sDate, Operator, GoodsTotal, OtherFee, FlagID, Remark, CHKTime, "
                 "curStatus, theCause from G_Stock_StockOut"),
            (Table{{"CK001", Warehouse(), "2011-01-06 15:00:01", "2.3个人版升级", "0", "0", "0", "破损报废",
                    "2011-01-06 15:00:01", "1", "报损"}}));
}

TEST_F(StockBillsTest, LinesFindTheirGoodsSpecAndOnStockInTheirPosition) {
  struct Line {
    const char* goodsNo;
    const char* spec;
    const char* position;
  } lines[] = {
      {"G1", "M", "A-01"},     // goods with specs, its spec, a known position
      {"G1", "L", ""},         // a spec the goods lacks; no position
      {"G2", "M", "不存在"},   // goods without specs: no spec whatever the name; unknown position
      {"NOSUCH", "M", "A-01"}, // unknown goods
  };
  for (const BillKind& kind : kKinds) {
    Add(kind.bills, {{"ID", Text("1")}, {"BillID", Text(kind.bills)}});
    int n = 0;
    for (const Line& line : lines) {
      ++n;
      Cells cells{{"ID", Text("1")},   {"GoodsNO", Text(line.goodsNo)}, {"Spec", Text(line.spec)},
                  {"Unit", Text("件")}, {"Count", 2.5 * n},                {"Price", M(10000 * n + 1)},
                  {"Remark", Text("第" + std::to_string(n) + "行")}};
      // Only stock-in lines carry a position, in Reserved2. Wrapping the name in Text compares the
      // characters; two plain char pointers would compare addresses.
      if (kind.lines == Text("kx_StockIN_Detail")) cells["Reserved2"] = Text(line.position);
      Add(kind.lines, cells);
    }
  }
  Run();
  std::string g1 = GoodsId("G1"), g2 = GoodsId("G2");
  for (const BillKind& kind : kKinds) {
    std::string bill = Rows(std::string("select ") + kind.idField + " from " + kind.targetBills)[0][0];
    bool in = kind.bills == Text("kx_StockIN");
    std::string position = in ? Rows("select PositionsID from G_Cfg_PositionsList")[0][0] : "0";
    EXPECT_EQ(Rows(std::string("select BillID, GoodsID, SpecID, Unit, GoodsCount, Price, Remark, PositionsID from ") +
                   kind.targetLines + " order by RecID"),
              (Table{{bill, g1, "77", "件", "2.5", "1.0001", "第1行", position},
                     {bill, g1, "0", "件", "5", "2.0001", "第2行", "0"},
                     {bill, g2, "0", "件", "7.5", "3.0001", "第3行", "0"},
                     {bill, "0", "0", "件", "10", "4.0001", "第4行", in ? position : "0"}}))
        << kind.bills;
  }
}

// Only the exact texts 待审核 and 被取消 give 0 and 2. Everything else tried here gives 1, including an
// empty or NULL status, an added blank and a mere beginning of the text.
TEST_F(StockBillsTest, StatusTextsCompareWholeAndExactly) {
  const std::pair<Value, const char*> cases[] = {
      {Text("待审核"), "0"},  {Text("被取消"), "2"},   {Text("已审核"), "1"},   {Text(""), "1"},
      {std::monostate{}, "1"}, {Text("待审核 "), "1"}, {Text(" 被取消"), "1"}, {Text("待审"), "1"},
  };
  for (const BillKind& kind : kKinds) {
    int n = 0;
    for (const auto& [status, code] : cases) {
      Add(kind.bills, {{"ID", Text(std::to_string(++n))}, {"BillID", Text(std::to_string(n))},
                       {kind.statusColumn, status}});
    }
  }
  Run();
  for (const BillKind& kind : kKinds) {
    Table codes = Rows(std::string("select curStatus from ") + kind.targetBills + " order by " + kind.idField);
    // Stops the test on a wrong count, since the loop below uses the same index for both lists.
    ASSERT_EQ(codes.size(), std::size(cases));
    for (std::size_t i = 0; i < codes.size(); ++i) {
      EXPECT_EQ(codes[i][0], cases[i].second) << kind.bills << " " << modes::ReadString(cases[i].first);
    }
  }
}

TEST_F(StockBillsTest, LinesJoinTheirBillByIdEvenWithAQuoteAndOrphansStayBehind) {
  for (const BillKind& kind : kKinds) {
    Add(kind.bills, {{"ID", Text("1")}, {"BillID", Text("无明细")}});
    Add(kind.bills, {{"ID", Text("O'2")}, {"BillID", Text("带引号")}});
    Add(kind.lines, {{"ID", Text("O'2")}, {"GoodsNO", Text("G2")}, {"Remark", Text("a")}});
    // No bill has the ID 9, so this line must turn up under neither bill, although it lies between
    // two lines that do belong to one.
    Add(kind.lines, {{"ID", Text("9")}, {"GoodsNO", Text("G2")}, {"Remark", Text("孤儿")}});
    Add(kind.lines, {{"ID", Text("O'2")}, {"GoodsNO", Text("G2")}, {"Remark", Text("b")}});
  }
  Run();
  for (const BillKind& kind : kKinds) {
    // The left join keeps the bill without lines: it counts 0, and its NULL group_concat reads as
    // an empty text.
    EXPECT_EQ(Rows(std::string("select b.BillID, count(l.RecID), group_concat(l.Remark) from ") + kind.targetBills +
                   " b left join " + kind.targetLines + " l on l.BillID = b." + kind.idField + " group by b." +
                   kind.idField + " order by b." + kind.idField),
              (Table{{"无明细", "0", ""}, {"带引号", "2", "a,b"}}))
        << kind.bills;
  }
  EXPECT_EQ(frame_.maximum, 2);  // the bar counts bills, not lines
  EXPECT_EQ(frame_.position, 2);
}

TEST_F(StockBillsTest, AnUnknownOrEmptyProviderGivesZeroAndOnlyTheNamedOneIsReported) {
  Add("kx_StockIN", {{"ID", Text("1")}, {"Provider", Text("不存在的供应商")}});
  Add("kx_StockIN", {{"ID", Text("2")}, {"Provider", Text("")}});
  Add("kx_StockIN", {{"ID", Text("3")}});
  Add("kx_StockIN", {{"ID", Text("4")}, {"Provider", Text("义乌'批发 ")}});  // a trailing blank still matches
  Run();
  std::string provider = Rows("select ProviderID from G_Cfg_ProviderList")[0][0];
  EXPECT_EQ(Rows("select ProviderID from G_Stock_StockIN order by StockINID"),
            (Table{{"0"}, {"0"}, {"0"}, {provider}}));
  // Bill 1 alone is reported. The empty and the missing provider also give 0 but name nothing to
  // look for, and bill 4 finds its provider.
  EXPECT_EQ(context_->unresolvedLookups.Count("G_Cfg_ProviderList.ProviderName"), 1);
}

TEST_F(StockBillsTest, BillsWithoutWarehouseOrDatesStillGetTheirRow) {
  Add("kx_StockIN", {{"ID", Text("1")}});
  Add("kx_StockOut", {{"ID", Text("1")}});
  StepTest::Run({UpgradeStockIn, UpgradeStockOut});  // no reference task: no warehouse yet
  // A NULL cell reads as an empty text, so coalesce is needed to tell a date that was never set
  // from an empty one.
  EXPECT_EQ(Rows("select WareHouseID, coalesce(regDate, 'NULL'), coalesce(CHKTime, 'NULL'), GoodsTotal, BillID "
                 "from G_Stock_StockIN"),
            (Table{{"0", "NULL", "NULL", "0", ""}}));
  EXPECT_EQ(Rows("select WareHouseID, coalesce(sDate, 'NULL'), Remark from G_Stock_StockOut"),
            (Table{{"0", "NULL", ""}}));
}
