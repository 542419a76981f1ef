/*
 * Runs the order upgrade against a source filled row by row and compares what lands in the target
 * as tables of text. A test adds its source rows first, then calls Run, which fills the target
 * through the base data, goods and orders steps, and last reads the target with Rows or Id. The
 * fixture shares target_, context_ and frame_ between these stages, so unresolved names, failed
 * records and progress can be checked after the run. Orders get ids that rise in source order,
 * which is why many queries sort by TradeID to line up with the cases.
 */
#include <algorithm>
#include <cstdint>
#include <functional>

#include "StepTest.h"
#include "steps/Steps.h"
#include "toolkit/Error.h"
#include "upgrade/RunReport.h"

using namespace zv;

namespace {

// The text goes through std::string, so it ends at its first zero byte and must not be a null
// pointer.
Value S(const char* text) { return std::string(text); }
Value M(double units) { return Money::FromDouble(units); }
Value I(std::int64_t value) { return value; }
// Without hour and minute the value is midnight, which the target's text shows as the date alone:
// D(1753, 1, 1) reads back as "1753-01-01".
Value D(int year, int month, int day, int hour = 0, int minute = 0) {
  return DateTime::FromParts(year, month, day, hour, minute);
}
// A default-constructed Value serves as the null cell.
const Value N;

// Orders upgraded after the reference data and the goods they name; the customers they
// name are written straight into the target.
class OrdersTest : public StepTest {
 protected:
  // Must run before Run, since the orders step looks these names up in the target. The apostrophes
  // in one shop and in the customer's nickname make a lookup fail if it pastes a name into SQL
  // without quoting it.
  void AddReferences() {
    // Ids that differ from table to table, so a swapped id fails.
    for (const char* shop : {"柠檬店", "王'记数码"}) Add("kx_Shop", {{"Name", S(shop)}});
    // Three companies against two shops: the last company gets id 3 and the last shop id 2, so an
    // order naming both shows which id went to which column.
    for (const char* company : {"EMS", "圆通速递", "申通快递"}) Add("kx_SndStyle", {{"Style", S(company)}});
    Add("kx_TradeFlag", {{"tag", I(1)}, {"sFlag", S("加急")}});
    for (const char* goodsNo : {"G001", "G002"}) AddGoods(goodsNo);
    // The name is bound to the mark because its apostrophe would end an SQL literal.
    target_->Execute("insert into G_Customer_CustomerList (CustomerID, NickName) values (321, ?)", {S("小猪'快跑")});
  }

  // Hides the base's Run, so a test that needs another list of steps has to call StepTest::Run by
  // its full name. The orders come last because they take the ids of shops, logistics companies
  // and goods from the target.
  void Run() { StepTest::Run({UpgradeBaseData, UpgradeGoods, UpgradeOrders}); }

  // An order with only its key and trade number.
  void AddOrder(const char* id, const char* tradeNo, Cells more = {}) {
    // emplace leaves a cell that is already there, so an ID or TradeNO given in more wins over the
    // arguments.
    more.emplace("ID", S(id));
    more.emplace("TradeNO", S(tradeNo));
    Add("kx_Trade", more);
  }

  // The first cell of the first row. With no row, at() throws and the test fails there instead of
  // going on with an empty id.
  std::string Id(const std::string& sql, const std::vector<Value>& params = {}) { return Rows(sql, params).at(0).at(0); }

  // The id G_GetSysID last handed out for the order table.
  std::string LastTradeIdAllocated() {
    return Id("select LastID from G_Sys_IdCounter where TableName='g_trade_tradelist' and FieldName='tradeid'");
  }
};

}  // namespace

// The step takes an id before it knows whether there are orders: the counter stands at 1 although
// no row is written, and the progress maximum is 0.
TEST_F(OrdersTest, EmptyOrderTableStillTakesOneId) {
  Run();
  EXPECT_TRUE(Rows("select TradeID from G_Trade_TradeList").empty());
  EXPECT_EQ(LastTradeIdAllocated(), "1");
  EXPECT_EQ(frame_.statuses.back(), "升级：kx_Trade");
  EXPECT_EQ(frame_.maximum, 0);
  EXPECT_TRUE(context_->notices.empty());
}

TEST_F(OrdersTest, OrdersAreNumberedUpFromOneIdInSourceOrder) {
  // A row already in the target moves the start: 701 is the id taken before the orders, the three
  // orders get 702 to 704, and 705 is taken after them.
  target_->Execute("insert into G_Trade_TradeList (TradeID, TradeNO) values (700, 'old')");
  // The keys run 3, 1, 2, so numbering by key instead of by position in the source would give 702
  // to "second".
  AddOrder("3", "third-in-key-but-first");
  AddOrder("1", "second");
  AddOrder("2", "third");
  Run();
  EXPECT_EQ(Rows("select TradeID, TradeNO from G_Trade_TradeList where TradeID>700 order by TradeID"),
            (Table{{"702", "third-in-key-but-first"}, {"703", "second"}, {"704", "third"}}));
  // One id before the orders and one after them, to see that the next is free.
  EXPECT_EQ(LastTradeIdAllocated(), "705");
  EXPECT_TRUE(context_->notices.empty());
  EXPECT_EQ(frame_.position, 3);
  EXPECT_EQ(frame_.maximum, 3);
}

// One order with its cells filled, read back column by column. Some columns have no cell of their
// own: ConfirmTime repeats TradeTime (10:15), ChkTime repeats sndTime (16:30), estimateWeight
// repeats weight (0.5), and TaxValue, CouponValue and CurrencyRate are the fixed values 0, 0 and
// 1.
TEST_F(OrdersTest, EveryColumnTakesItsOwnSourceValue) {
  AddReferences();
  AddOrder("1001", "T1001",
           {{"Shop", S("王'记数码")}, {"sndStyle", S("申通快递")}, {"CustomerID", S("小猪'快跑")},
            {"TradeStatus", S("收款发货")}, {"flag", S("加急")}, {"regTime", D(2011, 1, 8, 10, 2)},
            {"TradeTime", D(2011, 1, 8, 10, 15)}, {"TradeStyle", S("批发业务")}, {"SndTo", S("张伟")},
            {"Province", S("浙江省")}, {"City", S("杭州市")}, {"Area", S("西湖区")}, {"Adr", S("文一路115号")},
            {"Zip", S("310013")}, {"phone", S("13805710001")}, {"PrintSndBillCHK", I(1)}, {"PrintExpressCHK", I(2)},
            {"sndTime", D(2011, 1, 8, 16, 30)}, {"weight", 0.5}, {"weight2", 0.625}, {"CustomerNeeds", S("请发申通")},
            {"Remark", S("老客户")}, {"packaging", I(7)}, {"PostFee", M(10)}, {"PostFee2", M(8)},
            {"PostID", S("368000000001")}, {"ChargeType", S("支付宝")}, {"RcvID", S("2011010800001")},
            {"otherFee", M(1.25)}, {"Total", M(118)}, {"favourableMoney", M(3)}, {"TradeValue", M(126.25)},
            {"RcvValue", M(126)}, {"goodsCost", M(51)}, {"packagingCost", M(1.5)}, {"Profit", M(67.5)},
            {"priceSpec", S("零售价")}, {"PriceDis", 0.95}, {"GoodsList", S("纯棉T恤×2")}, {"drawbackValue", M(0.5)},
            {"actionURL", S("http://x/1")}, {"bSnd", true}, {"bNOConfirm", true}, {"RMB_Value", M(126.5)},
            {"sTradeNO", S("TB1001")}});
  Run();
  std::string shop = Id("select ShopID from G_Cfg_ShopList where ShopName=?", {S("王'记数码")});
  std::string logistic = Id("select LogisticID from G_Cfg_LogisticList where Name=?", {S("申通快递")});
  // The warehouse is not named by the order; its id is what the run left in the context, so this
  // can be read only after Run.
  std::string warehouse = std::to_string(context_->cachedWarehouseId);
  // Fixes the three ids as different numbers. If two were equal, the comparison below could not
  // tell swapped id columns apart.
  ASSERT_EQ((std::vector<std::string>{shop, logistic, warehouse}), (std::vector<std::string>{"2", "3", "1"}));
  EXPECT_EQ(Rows("select RegTime, TradeTime, TradeStatus, TradeNO, ShopID, TradeType, CustomerID, SndTo, Province, "
                 "City, Town, Adr, Zip, Tel, RegOperator, ConfirmTime, PrintSndBill, PrintExpress, ChkTime, SndTime, "
                 "GoodsWeight, PackagedWeight, CustomerRemark, Remark, LogisticID, PackageID, PostageTotal, Postage, "
                 "PostID, ChargeType, ChargeID, OtherCost, GoodsTotal, TaxValue, CouponValue, FavourableTotal, "
                 "AllTotal, RcvTotal, CurrencyRate, GoodsCost, PackageCost, TotalProfit, PriceSpec, PriceDis, "
                 "GoodsList, TradeFlagID, DrawbackValue, OtherGoods, WareHouseID, bStockOut, bManualCHK, "
                 "estimateWeight, RMB_Value, TradeNO2 from G_Trade_TradeList"),
            (Table{{"2011-01-08 10:02:00", "2011-01-08 10:15:00", "5", "T1001", shop, "批发业务", "321", "张伟",
                    "浙江省", "杭州市", "西湖区", "文一路115号", "310013", "13805710001", "2.3个人版升级",
                    "2011-01-08 10:15:00", "1", "2", "2011-01-08 16:30:00", "2011-01-08 16:30:00", "0.5", "0.625",
                    "请发申通", "老客户", logistic, "7", "10", "8", "368000000001", "支付宝", "2011010800001", "1.25",
                    "118", "0", "0", "3", "126.25", "126", "1", "51", "1.5", "67.5", "零售价", "0.95", "纯棉T恤×2",
                    "18", "0.5", "http://x/1", warehouse, "True", "False", "0.5", "126.5", "TB1001"}}));
  // The shop, company, customer and flag were all found, so nothing was counted as missing.
  EXPECT_TRUE(context_->unresolvedLookups.Empty());
}

// The first order's shop and customer differ from existing ones by just the apostrophe, so a
// lookup that drops or mangles it would find them by mistake. The second order shows that a miss
// does not affect the order after it.
TEST_F(OrdersTest, UnknownNamesGiveZeroAndAreCounted) {
  AddReferences();
  AddOrder("1", "unknown", {{"Shop", S("王记数码")}, {"sndStyle", S("顺丰")}, {"CustomerID", S("小猪快跑")},
                            {"flag", S("慢")}});
  AddOrder("2", "known", {{"Shop", S("王'记数码")}, {"sndStyle", S("申通快递")}, {"CustomerID", S("小猪'快跑")},
                          {"flag", S("加急")}});
  Run();
  Table rows = Rows("select ShopID, LogisticID, CustomerID, TradeFlagID from G_Trade_TradeList order by TradeID");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"0", "0", "0", "0"}));
  EXPECT_NE(rows[1][0], "0");
  EXPECT_NE(rows[1][1], "0");
  EXPECT_EQ(rows[1][2], "321");
  EXPECT_EQ(rows[1][3], "18");
  // Misses are counted under the target's table and column, not under the source's. Each count is
  // 1 because the second order finds its four names.
  EXPECT_EQ(context_->unresolvedLookups.Counts(),
            (std::map<std::string, int>{{"G_Cfg_LogisticList.Name", 1},
                                        {"G_Cfg_RecordFlag.FlagName", 1},
                                        {"G_Cfg_ShopList.ShopName", 1},
                                        {"G_Customer_CustomerList.NickName", 1}}));
}

// The comparison takes the text as it is, spaces included: "收款发货" gives 5 but with a trailing
// space it gives 11, the same code as unknown, empty and null texts.
TEST_F(OrdersTest, StatusTextsMapByTheirWholeText) {
  const std::pair<Value, const char*> cases[] = {
      {S("交易取消"), "0"}, {S("收款结算"), "2"}, {S("确认订单"), "2"},   {S("收款发货"), "5"},
      {S("收款发货 "), "11"}, {S(" 交易取消"), "11"}, {S("已发货"), "11"}, {S(""), "11"}, {N, "11"},
  };
  // The orders share the key "1", which does no harm here: they have no details, and the result is
  // matched to the cases by position.
  for (const auto& [status, code] : cases) AddOrder("1", code, {{"TradeStatus", status}});
  Run();
  Table expected;
  for (const auto& c : cases) expected.push_back({c.second});
  EXPECT_EQ(Rows("select TradeStatus from G_Trade_TradeList order by TradeID"), expected);
}

// A null or empty TradeStyle becomes 零售业务 while a single space is kept. The charge type 快递代收 is
// renamed to 货到付款 only when the whole text matches, so the one with a trailing space stays.
// bManualCHK is the opposite of bNOConfirm, and a null there counts as false and gives True.
TEST_F(OrdersTest, TradeTypeChargeTypeAndManualCheckRules) {
  struct Case {
    Value tradeStyle, chargeType, noConfirm;
    std::vector<std::string> written;  // TradeType, ChargeType, bManualCHK
  } cases[] = {
      {N, S("快递代收"), true, {"零售业务", "货到付款", "False"}},
      {S(""), S("货到付款"), false, {"零售业务", "货到付款", "True"}},
      {S(" "), S("快递代收 "), N, {" ", "快递代收 ", "True"}},
      {S("批发业务"), N, N, {"批发业务", "", "True"}},
  };
  for (const Case& c : cases) {
    AddOrder("1", "x", {{"TradeStyle", c.tradeStyle}, {"ChargeType", c.chargeType}, {"bNOConfirm", c.noConfirm}});
  }
  Run();
  Table expected;
  for (const Case& c : cases) expected.push_back(c.written);
  EXPECT_EQ(Rows("select TradeType, ChargeType, bManualCHK from G_Trade_TradeList order by TradeID"), expected);
}

// The order has no cells beyond its key and number. RegTime, TradeTime and ConfirmTime fall back
// to 1899-12-30, the zero of OLE Automation dates, while ChkTime, SndTime, PackageID and RMB_Value
// stay null. Numbers become 0 and texts empty.
TEST_F(OrdersTest, NullsBecomeZeroOrStayNullByTheirModes) {
  AddOrder("1", "nulls");
  Run();
  EXPECT_EQ(Rows("select RegTime, TradeTime, ConfirmTime, ChkTime is null, SndTime is null, PackageID is null, "
                 "RMB_Value is null, GoodsWeight, PostageTotal, SndTo, bStockOut, PrintSndBill from G_Trade_TradeList"),
            (Table{{"1899-12-30", "1899-12-30", "1899-12-30", "1", "1", "1", "1", "0", "0", "", "False", "0"}}));
}

// The keys O'1 and O test quoting and whole-key matching at once, as one is the beginning of the
// other. GoodsCost has no source cell: it is Total minus Profit, 33.75 - 10.25 = 23.5 for the
// first line.
TEST_F(OrdersTest, GoodsLinesAndLogEntriesFollowTheirOrder) {
  AddReferences();
  AddOrder("O'1", "T1");
  AddOrder("O", "T2");
  Add("kx_TradeGoods", {{"TradeID", S("O'1")}, {"GoodsNO", S("G002")}, {"GoodsName", S("衬衫 2.3")}, {"Spec", S("XL")},
                        {"Unit", S("件")}, {"Price", M(12.5)}, {"Count", 3.0}, {"Dis", 0.9}, {"Total", M(33.75)},
                        {"Profit", M(10.25)}, {"Count_sellback", 1.0}, {"Remark", S("备注")}, {"RecNO", I(7)},
                        {"bGift", true}, {"TradeNO", S("TB-1")}, {"ShopName", S("王'记数码")}});
  // Goods that are not in the target give GoodsID 0 and SpecID 0, but the line is kept with its
  // own number text. Its profit exceeds its total, so the cost goes below zero: 30 - 40 = -10.
  Add("kx_TradeGoods", {{"TradeID", S("O'1")}, {"GoodsNO", S("NOSUCH")}, {"Spec", S("XL")}, {"Total", M(30)},
                        {"Profit", M(40)}, {"RecNO", I(8)}});
  // Subtracting these as doubles would give 0.19999999999999998; the expected 0.2 holds the step
  // to exact money arithmetic.
  Add("kx_TradeGoods", {{"TradeID", S("O")}, {"GoodsNO", S("G001")}, {"Spec", S("XL")}, {"Total", M(0.3)},
                        {"Profit", M(0.1)}, {"RecNO", I(9)}});
  // No order has this key, so neither this line nor the log entry for 9999 below may reach the
  // target.
  Add("kx_TradeGoods", {{"TradeID", S("9999")}, {"GoodsNO", S("G001")}, {"RecNO", I(10)}});
  Add("kx_TradeLog", {{"TradeID", S("O'1")}, {"User", S("admin")}, {"Event", S("新建订单")},
                      {"Time", D(2011, 1, 8, 10, 15)}});
  Add("kx_TradeLog", {{"TradeID", S("O")}, {"User", S("小王")}, {"Event", S("导入订单")}});
  Add("kx_TradeLog", {{"TradeID", S("9999")}, {"User", S("admin")}, {"Event", S("订单已删除")}});
  // Stops before the orders, because the specs can be added only once the goods have their ids,
  // and the orders step must find them in place when it is called on the same context below.
  StepTest::Run({UpgradeBaseData, UpgradeGoods});
  // G002 has specs in 3.0; G001 has none, so its line names no spec whatever its text.
  std::string g002 = Id("select GoodsID from G_Goods_GoodsList where GoodsNO='G002'");
  std::string g001 = Id("select GoodsID from G_Goods_GoodsList where GoodsNO='G001'");
  target_->Execute("update G_Goods_GoodsList set bMultiSpec=1 where GoodsID=" + g002);
  target_->Execute("insert into G_Goods_GoodsSpec (GoodsID, SpecID, SpecName) values (" + g002 + ", 55, 'XL')");
  // G001 gets a spec row of the same name but not bMultiSpec. Its line is expected with SpecID 0,
  // not 56, so a matching name alone does not pick a spec.
  target_->Execute("insert into G_Goods_GoodsSpec (GoodsID, SpecID, SpecName) values (" + g001 + ", 56, 'XL')");
  UpgradeOrders(*context_);
  Table orders = Rows("select TradeID from G_Trade_TradeList order by TradeID");
  ASSERT_EQ(orders.size(), 2u);
  const std::string& first = orders[0][0];
  const std::string& second = orders[1][0];
  EXPECT_EQ(Rows("select RecNO, TradeID, GoodsID, SpecID, SellCount, SellPrice, SellDis, bGift, Remark, OriginalNO, "
                 "Unit, ShopName, GoodsCost, BackCount, TradeName, TradeSpec, TradeGoodsNO from G_Trade_GoodsList "
                 "order by RecNO"),
            (Table{{"7", first, g002, "55", "3", "12.5", "0.9", "True", "备注", "TB-1", "件", "王'记数码", "23.5", "1",
                    "衬衫 2.3", "XL", "G002"},
                   {"8", first, "0", "0", "0", "0", "0", "False", "", "", "", "", "-10", "0", "", "XL", "NOSUCH"},
                   {"9", second, g001, "0", "0", "0", "0", "False", "", "", "", "", "0.2", "0", "", "XL", "G001"}}));
  // The second entry has no Time and takes the zero date 1899-12-30.
  EXPECT_EQ(Rows("select TradeID, Operator, LogDetail, LogTime from G_Trade_Log order by TradeID"),
            (Table{{first, "admin", "新建订单", "2011-01-08 10:15:00"}, {second, "小王", "导入订单", "1899-12-30"}}));
}

namespace {

// Two order keys the 2.3 file's equality index files under one hash: it keeps the low 32
// bits of the standard hash of "t" and a text's lower case. Among 300,000 order numbers
// about ten pairs share one.
std::pair<std::string, std::string> OrderKeysOfOneHash() {
  // The pair is searched for at run time because std::hash differs between standard libraries, so
  // fixed keys might collide on one and not on another.
  std::vector<std::pair<std::uint32_t, std::string>> hashed;
  for (int number = 1; number <= 300000; ++number) {
    std::string key = std::to_string(number);
    hashed.emplace_back(static_cast<std::uint32_t>(std::hash<std::string>{}("t" + key)), key);
  }
  // Sorting puts equal hashes side by side, so comparing neighbours is enough to find a pair.
  std::sort(hashed.begin(), hashed.end());
  for (std::size_t i = 1; i < hashed.size(); ++i) {
    if (hashed[i].first == hashed[i - 1].first) return {hashed[i - 1].second, hashed[i].second};
  }
  // Two empty keys mean that no pair was found; the caller has to check for that before using
  // them.
  return {};
}

}  // namespace

// Orders whose keys share a hash in the 2.3 file's index each keep only their own goods
// lines and log entries.
TEST_F(OrdersTest, OrdersWhoseKeysShareAHashKeepTheirOwnLines) {
  // Each order gets one goods line and one log entry with contents of its own, so a lookup that
  // trusts the hash without comparing the keys shows up as extra or swapped rows in the joins
  // below.
  auto [one, other] = OrderKeysOfOneHash();
  ASSERT_FALSE(one.empty()) << "no two order numbers share a hash";
  AddReferences();
  AddOrder(one.c_str(), "T1");
  AddOrder(other.c_str(), "T2");
  Add("kx_TradeGoods", {{"TradeID", S(one.c_str())}, {"GoodsNO", S("G001")}, {"RecNO", I(7)}});
  Add("kx_TradeGoods", {{"TradeID", S(other.c_str())}, {"GoodsNO", S("G002")}, {"RecNO", I(8)}});
  Add("kx_TradeLog", {{"TradeID", S(one.c_str())}, {"Event", S("新建订单")}});
  Add("kx_TradeLog", {{"TradeID", S(other.c_str())}, {"Event", S("导入订单")}});
  Run();
  EXPECT_EQ(Rows("select t.TradeNO, g.RecNO, g.TradeGoodsNO from G_Trade_GoodsList g "
                 "join G_Trade_TradeList t on t.TradeID = g.TradeID order by g.RecNO"),
            (Table{{"T1", "7", "G001"}, {"T2", "8", "G002"}}));
  EXPECT_EQ(Rows("select t.TradeNO, l.LogDetail from G_Trade_Log l "
                 "join G_Trade_TradeList t on t.TradeID = l.TradeID order by t.TradeNO"),
            (Table{{"T1", "新建订单"}, {"T2", "导入订单"}}));
}

// The goods line belongs to key 10, which merely begins with the order's key 1, and the log entry
// has an empty key. Neither may be attached to the order.
TEST_F(OrdersTest, AnOrderWithoutDetailsWritesOnlyItsRow) {
  AddOrder("1", "T1");
  Add("kx_TradeGoods", {{"TradeID", S("10")}, {"GoodsNO", S("G001")}});
  Add("kx_TradeLog", {{"TradeID", S("")}, {"Event", S("无主")}});
  Run();
  EXPECT_EQ(Rows("select count(*) from G_Trade_TradeList"), (Table{{"1"}}));
  EXPECT_TRUE(Rows("select RecID from G_Trade_GoodsList").empty());
  EXPECT_TRUE(Rows("select TradeID from G_Trade_Log").empty());
}

// A 3.0 datetime holds 1753-01-01 to 9999-12-31, 2.3 dates go back to the year 100: the
// server would refuse one earlier, so every target does. A check lists each such date and goes
// on; a run stops at the first with its record, which it does not write.
class OrderDatesTest : public OrdersTest {
 protected:
  // The orders lie on both sides of the limit: T1 exactly on it, T2 one minute before it, T3 in
  // the year 201. T3 breaks it in regTime, so more than one date column is checked.
  OrderDatesTest() {
    AddOrder("1", "T1", {{"TradeTime", D(1753, 1, 1)}});
    AddOrder("2", "T2", {{"TradeTime", D(1752, 12, 31, 23, 59)}});
    AddOrder("3", "T3", {{"regTime", D(201, 5, 4)}});
  }

  // The messages name the record by its trade number, not its key. The time is shown when it is
  // not midnight, and the year is filled up to four digits, as in 0201.
  const std::string t2_ =
      "kx_Trade 订单编号 T2 的 TradeTime 不在3.0的日期范围内（1753-01-01至9999-12-31）：\"1752-12-31 23:59:00\"";
  const std::string t3_ = "kx_Trade 订单编号 T3 的 regTime 不在3.0的日期范围内（1753-01-01至9999-12-31）：\"0201-05-04\"";
};

TEST_F(OrderDatesTest, ACheckListsEveryDateBeforeThe30Range) {
  // Has to be set before Run, which otherwise stops at T2 with an exception.
  trial_ = true;
  Run();
  // The records are listed in source order, and only T1 is written: a listed order is skipped
  // whole, not stored with another date.
  EXPECT_EQ(context_->failedRecords, (std::vector<std::string>{t2_, t3_}));
  EXPECT_EQ(Rows("select TradeNO, TradeTime from G_Trade_TradeList"), (Table{{"T1", "1753-01-01"}}));
}

TEST_F(OrderDatesTest, ARunStopsAtTheFirstDateBeforeThe30RangeWithoutWritingIt) {
  try {
    Run();
    FAIL() << "the run went past a date 3.0 cannot hold";
  } catch (const SourceValueError& e) {
    // The exception carries the same text that a check would list for this record.
    EXPECT_EQ(e.what(), t2_);
  }
  // T1 was written before the stop and is still there; T3 was never reached.
  EXPECT_EQ(Rows("select TradeNO from G_Trade_TradeList"), (Table{{"T1"}}));
}

// A varchar column keeps a text in the database's code page (936 on a Chinese server): a
// character outside it (an emoji) would be written as "?". The report names such texts with
// their first records; a bopomofo letter is in the code page and passes.
TEST_F(OrdersTest, TextsWithCharactersTheCodePageLacksAreReported) {
  // T1 and T3 count for Tel and T2 for Zip; the bopomofo in T1's Zip and T2's phone does not
  // count. T3's SndTo holds the same emoji but is absent from the report.
  AddOrder("1", "T1", {{"phone", S("138 \xF0\x9F\x98\x80")}, {"Zip", S("ㄅ310013")}});
  AddOrder("2", "T2", {{"phone", S("ㄅㄆ")}, {"Zip", S("\xF0\x9F\x98\x80")}});
  AddOrder("3", "T3", {{"phone", S("\xF0\x9F\x98\x80")}, {"SndTo", S("\xF0\x9F\x98\x80")}});
  Run();
  EXPECT_EQ(target_->CodePage(), 936u);
  EXPECT_EQ(DescribeLeftovers(*context_),
            "以下文本含有3.0数据库代码页（936）无法保存的字符，写入后这些字符会变成“?”"
            "（要保留它们，请先在2.3中把这些字符改成别的文字）：\n"
            "  G_Trade_TradeList.Tel：2 条，如 kx_Trade 订单编号 T1、kx_Trade 订单编号 T3\n"
            "  G_Trade_TradeList.Zip：1 条，如 kx_Trade 订单编号 T2");
  // Written as they are: the stand-in keeps Unicode, the server would keep "?".
  EXPECT_EQ(Rows("select Tel from G_Trade_TradeList where TradeNO='T3'"), (Table{{"\xF0\x9F\x98\x80"}}));
}
