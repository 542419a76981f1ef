/*
 * Runs the upgrade of platform orders and their goods lines after the steps they depend on, and
 * compares the target's tables with expected text. Tests add source rows through AddPlatformOrder
 * and Add, call Run once, then read the result back with Rows and Id. Bill ids rise in source
 * order, so sorting by BillID matches rows to cases. The links to shops, goods and orders are
 * resolved in the target, which is why whatever a platform order names must be in place before its
 * step runs.
 */
#include "CountingTarget.h"
#include "StepTest.h"
#include "steps/Steps.h"

using namespace zv;

namespace {

Value S(const char* text) { return std::string(text); }
Value M(double units) { return Money::FromDouble(units); }
Value I(std::int64_t value) { return value; }
// Takes seconds as well, because the selection's date limit is tested one second to either side.
Value D(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return DateTime::FromParts(year, month, day, hour, minute, second);
}
const Value N;

// Platform orders upgraded after the shops, the goods and the orders they link to.
class OriginalOrdersTest : public StepTest {
 protected:
  // The platform orders come last: they link to orders by trade number and to goods by goods
  // number, and both must already be in the target.
  void Run() { StepTest::Run({UpgradeBaseData, UpgradeGoods, UpgradeOrders, UpgradeOriginalOrders}); }

  // A platform order that passes the selection, with its key and what else a test names.
  void AddPlatformOrder(const char* orderId, Cells more = {}) {
    // emplace does not replace a cell the caller has given, so a test can override a default, even
    // with a null, and break one term of the selection at a time.
    more.emplace("OrderID", S(orderId));
    more.emplace("PostStatus", I(0));
    more.emplace("TradeStatus", S("等待卖家发货"));
    more.emplace("TradeGetTime", D(2011, 2, 1));
    Add("es_TradeLog", more);
  }

  std::string Id(const std::string& sql) { return Rows(sql).at(0).at(0); }
};

}  // namespace

// An order is taken when PostStatus is neither null nor 4, TradeStatus is neither null nor 等待卖家付款,
// and TradeGetTime is later than 2011-01-01 00:00:00. The limit itself is refused and one second
// after it is taken.
TEST_F(OriginalOrdersTest, OnlyOrdersPassingAllThreeTermsAreTaken) {
  const std::pair<const char*, Cells> cases[] = {
      {"post status 4", {{"PostStatus", I(4)}}},
      {"post status NULL", {{"PostStatus", N}}},
      {"unpaid", {{"TradeStatus", S("等待卖家付款")}}},
      {"status NULL", {{"TradeStatus", N}}},
      {"fetched at the limit", {{"TradeGetTime", D(2011, 1, 1)}}},
      {"fetched before", {{"TradeGetTime", D(2010, 12, 31, 23, 59, 59)}}},
      {"fetched NULL", {{"TradeGetTime", N}}},
      {"taken: a second after", {{"TradeGetTime", D(2011, 1, 1, 0, 0, 1)}}},
      {"taken: post status 5", {{"PostStatus", I(5)}, {"TradeStatus", S("卖家已发货")}}},
  };
  for (const auto& [orderId, cells] : cases) {
    Cells row = cells;
    // The label also becomes the trade number, so a failure names the case that was wrongly taken
    // or left out.
    row.emplace("TradeNO", S(orderId));
    AddPlatformOrder(orderId, row);
  }
  Run();
  EXPECT_EQ(Rows("select TradeNO from G_API_TradeList order by BillID"),
            (Table{{"taken: a second after"}, {"taken: post status 5"}}));
  EXPECT_EQ(frame_.statuses.back(), "升级：es_TradeLog");
  // The progress counts the two orders selected, not the nine in the source.
  EXPECT_EQ(frame_.maximum, 2);
  EXPECT_EQ(frame_.position, 2);
}

// Some cells land under another name: Remark goes to CustomerRemark, TradeFlag to Remark, and
// TradeURL becomes the TradeID of the order with that number. SndStyle and ChargeType are kept as
// text, so 快递代收 is not renamed here as it is for ordinary orders.
TEST_F(OriginalOrdersTest, EveryColumnTakesItsOwnSourceValue) {
  Add("kx_Shop", {{"Name", S("王'记数码")}});
  Add("kx_Trade", {{"ID", S("1")}, {"TradeNO", S("70312345001")}});
  AddPlatformOrder(
      "TB1", {{"ShopName", S("王'记数码")}, {"TradeURL", S("70312345001")}, {"GetStatus", I(4)}, {"PostStatus", I(5)},
              {"TradeNO", S("T-1")}, {"TradeStatus", S("卖家已发货")}, {"TradeTime", D(2011, 1, 8, 10, 15)},
              {"CustomerID", S("tb_lemon88")}, {"CustomerName", S("张伟")}, {"PayID", S("2011010800001")},
              {"Province", S("浙江省")}, {"City", S("杭州市")}, {"Town", S("西湖区")}, {"Adr", S("文一路115号")},
              {"Zip", S("310013")}, {"Phone", S("0571-1")}, {"Mobile", S("13805710001")}, {"Email", S("z@163.com")},
              {"Remark", S("请发申通")}, {"TradeFlag", S("红旗")}, {"PostFee", M(10)}, {"GoodsFee", M(118)},
              {"TotalPrice", M(128.5)}, {"favourableMoney", M(0.25)}, {"SndStyle", S("申通快递")},
              {"ChargeType", S("快递代收")}, {"QQ", S("10086")}, {"PayTime", D(2011, 1, 8, 10, 16)},
              {"GetTime", D(2011, 1, 8, 10, 20)}});
  Run();
  std::string shop = Id("select ShopID from G_Cfg_ShopList");
  std::string trade = Id("select TradeID from G_Trade_TradeList");
  EXPECT_EQ(Rows("select TradeNO, ShopID, TradeStatus, curStatus, TradeTime, CustomerID, CustomerName, PayID, "
                 "SynStatus, Province, City, Town, Adr, Zip, Phone, Mobile, Email, TradeID, CustomerRemark, Remark, "
                 "PostFee, GoodsFee, TotalMoney, favourableMoney, SndStyle, ChargeType, QQ, PayTime, GetTime "
                 "from G_API_TradeList"),
            (Table{{"T-1", shop, "卖家已发货", "4", "2011-01-08 10:15:00", "tb_lemon88", "张伟", "2011010800001", "2",
                    "浙江省", "杭州市", "西湖区", "文一路115号", "310013", "0571-1", "13805710001", "z@163.com", trade,
                    "请发申通", "红旗", "10", "118", "128.5", "0.25", "申通快递", "快递代收", "10086",
                    "2011-01-08 10:16:00", "2011-01-08 10:20:00"}}));
}

// GetStatus 5 gives curStatus 3; GetStatus 4 gives 4 when PostStatus is above zero and 2
// otherwise; the other values tried give 0. SynStatus follows PostStatus alone: 6 stays 6, 5
// becomes 2, the rest become 0. So 4 with 5 is written as 4 and 2.
TEST_F(OriginalOrdersTest, StatusesFollowGetAndPostStatus) {
  struct Case {
    std::int64_t getStatus;
    Value postStatus;
    std::vector<std::string> written;  // curStatus, SynStatus
  } cases[] = {
      {5, I(0), {"3", "0"}}, {5, I(6), {"3", "6"}}, {4, I(1), {"4", "0"}},  {4, I(5), {"4", "2"}},
      {4, I(0), {"2", "0"}}, {4, I(-1), {"2", "0"}}, {0, I(6), {"0", "6"}}, {3, I(5), {"0", "2"}},
      {6, I(3), {"0", "0"}},
  };
  for (const Case& c : cases) AddPlatformOrder("x", {{"GetStatus", I(c.getStatus)}, {"PostStatus", c.postStatus}});
  Run();
  Table expected;
  for (const Case& c : cases) expected.push_back(c.written);
  EXPECT_EQ(Rows("select curStatus, SynStatus from G_API_TradeList order by BillID"), expected);
}

TEST_F(OriginalOrdersTest, TheLinkedOrderIsFoundByTradeNumberOnlyForANonEmptyUrl) {
  // This order has an empty trade number. A lookup made for an empty TradeURL would find it and
  // link to 50, where 0 is expected.
  target_->Execute("insert into G_Trade_TradeList (TradeID, TradeNO) values (50, '')");
  Add("kx_Trade", {{"ID", S("1")}, {"TradeNO", S("O'1")}});
  AddPlatformOrder("linked", {{"TradeURL", S("O'1")}});
  AddPlatformOrder("empty url", {{"TradeURL", S("")}});
  AddPlatformOrder("null url", {{"TradeURL", N}});
  AddPlatformOrder("no such order", {{"TradeURL", S("O'2")}});
  Run();
  std::string trade = Id("select TradeID from G_Trade_TradeList where TradeNO='O''1'");
  EXPECT_EQ(Rows("select TradeID from G_API_TradeList order by BillID"), (Table{{trade}, {"0"}, {"0"}, {"0"}}));
  // Just the number that was looked up and not found, O'2, is counted; an empty or null TradeURL
  // is no miss.
  EXPECT_EQ(context_->unresolvedLookups.Counts(), (std::map<std::string, int>{{"G_Trade_TradeList.TradeNO", 1}}));
}

// The third order has no lines and still takes a bill id, and the lines take none, so the three
// ids are consecutive. Unknown goods give GoodsID 0 with the line kept, while the line of ORPHAN
// is left out.
TEST_F(OriginalOrdersTest, GoodsLinesCarryTheBillIdOfTheirOrder) {
  AddGoods("G001");
  AddPlatformOrder("PP'1");
  AddPlatformOrder("PP");
  AddPlatformOrder("without lines");
  Add("es_OrderDetail", {{"OrderID", S("PP'1")}, {"GoodsNO", S("G001")}, {"GoodsName", S("纯棉T恤")}, {"Spec", S("M")},
                         {"Price", M(59.5)}, {"GoodsCount", 2.0}, {"Remark", S("送钥匙扣")},
                         {"OtherGoods", S("钥匙扣")}, {"RecNO", I(3)}});
  Add("es_OrderDetail", {{"OrderID", S("PP")}, {"GoodsNO", S("NOSUCH")}, {"Spec", S("M")}, {"RecNO", I(4)}});
  Add("es_OrderDetail", {{"OrderID", S("ORPHAN")}, {"GoodsNO", S("G001")}, {"RecNO", I(5)}});
  Run();
  Table bills = Rows("select BillID from G_API_TradeList order by BillID");
  // The rows are indexed up to 2 below, so the test must stop here if one is missing.
  ASSERT_EQ(bills.size(), 3u);
  EXPECT_EQ(std::stoi(bills[1][0]), std::stoi(bills[0][0]) + 1);  // one allocation per order
  EXPECT_EQ(std::stoi(bills[2][0]), std::stoi(bills[1][0]) + 1);
  std::string g001 = Id("select GoodsID from G_Goods_GoodsList");
  EXPECT_EQ(Rows("select RecNO, BillID, GoodsID, SpecID, OtherGoods, Remark, GoodsSpec, GoodsCount, Price, "
                 "TradeGoodsName, TradeGoodsSpec, TradeGoodsNO from G_API_TradeGoods order by RecNO"),
            (Table{{"3", bills[0][0], g001, "0", "钥匙扣", "送钥匙扣", "M", "2", "59.5", "纯棉T恤", "M", "G001"},
                   {"4", bills[1][0], "0", "0", "", "", "M", "0", "0", "", "M", "NOSUCH"}}));
}

// A run holds its target and so its lookups: hundreds of orders, each asking for its shop,
// logistics company, customer, flag and goods, and platform orders asking for the orders
// written earlier in the run (some by a number in another case), ask the target for each
// table once, not once for each order; and every platform order still finds its own order.
TEST_F(OriginalOrdersTest, AHeldTargetAnswersTheLookupsOfEveryOrderFromWhatItReadOnce) {
  constexpr int kOrders = 300;
  Add("kx_Shop", {{"Name", S("柠檬店")}});
  Add("kx_SndStyle", {{"Style", S("EMS")}});
  Add("kx_TradeFlag", {{"tag", I(1)}, {"sFlag", S("加急")}});
  AddGoods("G001");
  target_->Execute("insert into G_Customer_CustomerList (CustomerID, NickName) values (321, ?)", {S("小猪")});
  for (int i = 0; i < kOrders; ++i) {
    std::string id = std::to_string(i);
    // Each order asks for five things: shop, logistics company, customer, flag and, through its
    // line, goods.
    Add("kx_Trade", {{"ID", S(id.c_str())}, {"TradeNO", std::string("T" + id)}, {"Shop", S("柠檬店")},
                     {"sndStyle", S("EMS")}, {"CustomerID", S("小猪")}, {"flag", S("加急")}});
    Add("kx_TradeGoods", {{"TradeID", S(id.c_str())}, {"GoodsNO", S("G001")}, {"RecNO", I(i)}});
    // Odd numbers link with a small t, such as t17 for the order T17, so the link must be found
    // without regard to case.
    AddPlatformOrder(("P" + id).c_str(), {{"TradeNO", std::string("P" + id)},
                                          {"TradeURL", std::string(i % 2 ? "t" : "T") + id}});
  }
  // Wrapped only now, so the insert above is not counted, and before Run, so that the run asks
  // through the counter.
  auto counting = std::make_unique<CountingTarget>(std::move(target_));
  // Stays valid after the move below, because moving a unique_ptr hands over the object without
  // relocating it.
  CountingTarget& target = *counting;
  target_ = std::move(counting);
  Run();
  // At least 1500 lookups prove that the orders did ask. The limit of 60 statements is far below
  // 300, so even one query per order would break it.
  EXPECT_GE(target.Lookups(), 5u * kOrders);
  EXPECT_LE(target.SentOnItsOwn(), 60u) << target.Lookups() << " lookups";
  // The left join keeps a platform order whose link failed, so it shows up as a wrong row instead
  // of vanishing.
  Table links = Rows("select a.TradeNO, t.TradeNO, t.ShopID, t.CustomerID from G_API_TradeList a "
                     "left join G_Trade_TradeList t on t.TradeID = a.TradeID");
  ASSERT_EQ(links.size(), static_cast<std::size_t>(kOrders));
  std::string shop = modes::ReadString(target_->Select("select ShopID from G_Cfg_ShopList where ShopName=?", {S("柠檬店")}).rows.at(0).at(0));
  // The expected number comes from the platform order's own: P17 must link to T17. The first cell
  // is compared with itself and just fills the row.
  for (const auto& link : links) EXPECT_EQ(link, (std::vector<std::string>{link[0], "T" + link[0].substr(1), shop, "321"}));
}
