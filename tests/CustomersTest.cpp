/*
 * Runs the customer part of the upgrade against a small target and checks what arrives. A test
 * puts source rows into the kx_ tables with Add or AddCustomer, calls Run, and reads the G_ tables
 * back as text through Rows, Column or FirstId. Rows have to be added before Run, since the steps
 * read them while running. What the steps reported stays in frame_, and names they could not look
 * up are counted in context_->unresolvedLookups.
 */
#include "StepTest.h"
#include "steps/Steps.h"
#include "toolkit/DateTime.h"
#include "toolkit/Error.h"
#include "toolkit/Money.h"

using namespace zv;

namespace {

Value Text(const char* text) { return std::string(text); }
Value Whole(std::int64_t value) { return value; }
Value Amount(std::int64_t ticks) { return Money{ticks}; }
Value When(int year, int month, int day, int hour = 0, int minute = 0) {
  return DateTime::FromParts(year, month, day, hour, minute);
}

class CustomersTest : public StepTest {
 protected:
  // Hides the base's Run so that UpgradeBaseData goes first: the customers' ClassID is looked up
  // in G_Cfg_CustomerClass, which is not among the three sections UpgradeCustomers shows.
  void Run() { StepTest::Run({UpgradeBaseData, UpgradeCustomers}); }

  // Takes the cells by value and sets customerID last, so the argument wins over a customerID
  // already in the cells.
  void AddCustomer(const char* customerId, Cells cells = {}) {
    cells["customerID"] = Text(customerId);
    Add("kx_Customer", cells);
  }

  // Sorting by the lowered key fixes the row order as bScore, ScoreIncludePostage, ScoreStyle,
  // ScoreValue; a bytewise order would put the capital S before the small b.
  Table Settings() {
    return Rows("select CfgKey as A, CfgValue as B, Remark as C from G_Cfg_Sys where CfgKey in "
                "('ScoreStyle', 'bScore', 'ScoreValue', 'ScoreIncludePostage') order by lower(CfgKey)");
  }

  // The customer's column as text, found by its 2.3 customer id.
  std::string Column(const std::string& column, const char* customerId) {
    // A column name cannot be a bound parameter, so it is joined into the SQL and must be a plain
    // name or expression from the test. The id is bound, which lets O'Neil_shop through with its
    // quote.
    ResultSet result = target_->Select("select " + column + " from G_Customer_CustomerList where NickName=?",
                                       {Text(customerId)});
    // Returned rather than thrown, so a missing or doubled customer shows up as "<0 rows>" or "<2
    // rows>" in the failed comparison.
    if (result.rows.size() != 1) return "<" + std::to_string(result.rows.size()) + " rows>";
    // A null reads as "", so this helper cannot tell a null column from an empty text.
    return modes::ReadString(result.rows[0][0]);
  }

  // For ids handed out during the run, which a test cannot know beforehand. With no row, at()
  // throws and the test fails there.
  std::string FirstId(const std::string& sql, const std::vector<Value>& params = {}) {
    return Rows(sql, params).at(0).at(0);
  }
};

}  // namespace

TEST_F(CustomersTest, EmptyTablesWriteNothingButEverySectionRuns) {
  // Taken before the run because the target already holds preset settings; the test compares
  // against them instead of listing them.
  Table settingsBefore = Settings();
  // Only the one step runs, so the statuses below are its own three sections and nothing from the
  // base data.
  StepTest::Run({UpgradeCustomers});
  EXPECT_EQ(frame_.statuses,
            (std::vector<std::string>{"升级：kx_member_Grade", "升级：kx_Customer", "升级：kx_CustomerScore"}));
  EXPECT_EQ(frame_.position, 0);
  EXPECT_EQ(frame_.maximum, 0);
  EXPECT_EQ(frame_.messagePumps, 0);
  EXPECT_EQ(Rows("select (select count(*) from G_Cfg_MemberGrade) || '/' || (select count(*) from "
                 "G_Customer_CustomerList) || '/' || (select count(*) from G_Customer_Score) as A"),
            (Table{{"0/0/0"}}));
  EXPECT_EQ(Settings(), settingsBefore);  // no kx_baseInfo row: no setting written
}

// The nick has no customer to match, so the record is still written, with CustomerID 0. The
// maximum of 1 is that single score row.
TEST_F(CustomersTest, ScoreRecordsStillRunWhenThereAreNoCustomers) {
  Add("kx_CustomerScore", {{"Customer", Text("tb_lemon88")}, {"Score", 1.0}});
  StepTest::Run({UpgradeCustomers});
  EXPECT_EQ(Rows("select CustomerID, Score from G_Customer_Score"), (Table{{"0", "1"}}));
  EXPECT_EQ(frame_.maximum, 1);
}

// The second grade fills just two cells and shows the defaults: empty text, False and 0. Its Dis
// of 0.00004 is 0.4 of a ten-thousandth and rounds to 0. bAuto is True for both although no source
// cell sets it.
TEST_F(CustomersTest, MemberGradesAreAutomaticWithTheirOwnIds) {
  Add("kx_member_Grade", {{"Grade", Text("金卡会员")}, {"Style", Text("会员价")}, {"Dis", 0.95}, {"bScore", true},
                          {"Score1", Whole(5000)}, {"Score2", Whole(19999)}});
  Add("kx_member_Grade", {{"Grade", Text("钻石会员")}, {"Dis", 0.00004}});  // money keeps four places
  Run();
  Table grades = Rows("select MemberGradeID as A, Name as B, Price as C, Dis as D, bScore as E, bAuto as F, "
                      "Score1 as G, Score2 as H from G_Cfg_MemberGrade order by MemberGradeID");
  ASSERT_EQ(grades.size(), 2u);
  // The ids are only required to differ. They are then overwritten with a fixed word so that the
  // remaining columns can be compared as one table.
  EXPECT_NE(grades[0][0], grades[1][0]);
  grades[0][0] = grades[1][0] = "id";
  EXPECT_EQ(grades, (Table{{"id", "金卡会员", "会员价", "0.95", "True", "True", "5000", "19999"},
                           {"id", "钻石会员", "", "0", "False", "True", "0", "0"}}));
}

// The expected texts stand in the order in which Settings() returns its rows, so the test can
// place them by index.
struct SettingsCase {
  Value scoreStyle, score, scoreValue, includePostage;
  const char* expected[4];  // bScore, ScoreIncludePostage, ScoreStyle, ScoreValue
};

// GoogleTest finds this by argument-dependent lookup and prints it for a failing case instead of
// the raw bytes. It has to stay in the namespace of SettingsCase.
void PrintTo(const SettingsCase& c, std::ostream* out) {
  *out << c.expected[0] << c.expected[1] << "_" << c.expected[2] << "_" << c.expected[3];
}

class ScoreSettingsTest : public CustomersTest, public ::testing::WithParamInterface<SettingsCase> {};

// The second kx_baseInfo row carries 9 and true throughout, so reading it by mistake would change
// at least one value in each case. Booleans are expected as "1" or "0", and the remarks must
// survive beside the new values.
TEST_P(ScoreSettingsTest, PresetKeysAreUpdatedInPlaceAndMissingOnesAddedOnce) {
  const SettingsCase& c = GetParam();
  Add("kx_baseInfo", {{"ScoreStyle", c.scoreStyle}, {"bScore", c.score}, {"bScore_Value", c.scoreValue},
                      {"bIncludePostage", c.includePostage}});
  Add("kx_baseInfo",  // only the first row counts
      {{"ScoreStyle", Whole(9)}, {"bScore", true}, {"bScore_Value", Whole(9)}, {"bIncludePostage", true}});
  Run();
  EXPECT_EQ(Settings(), (Table{{"bScore", c.expected[0], "启用积分"},
                               {"ScoreIncludePostage", c.expected[1], ""},
                               {"ScoreStyle", c.expected[2], "积分方式"},
                               {"ScoreValue", c.expected[3], ""}}));
  // A preset key inserted again instead of updated would raise the count above 6.
  EXPECT_EQ(Rows("select count(*) as A from G_Cfg_Sys"), (Table{{"6"}}));  // four preset keys and two added
}

// The cases cover a negative value, both ends of the 32-bit integer range, and four nulls, which
// become "0".
INSTANTIATE_TEST_SUITE_P(
    Values, ScoreSettingsTest,
    ::testing::Values(SettingsCase{Whole(2), true, Whole(-15), true, {"1", "1", "2", "-15"}},
                      SettingsCase{Whole(1), false, Whole(2147483647), false, {"0", "0", "1", "2147483647"}},
                      SettingsCase{Whole(-1), true, Whole(-2147483648), false, {"1", "0", "-1", "-2147483648"}},
                      SettingsCase{{}, {}, {}, {}, {"0", "0", "0", "0"}}));

// One entry both fills a source cell and says what its target column must read, so a new mapping
// is added in one place.
struct CopiedColumn {
  const char* source;
  Value value;
  const char* target;
  const char* written;
};

// The values differ from each other so that two swapped columns are noticed. The amounts even
// differ in their last place: 52'300'001 ticks are 5230.0001 and 51'000'002 are 5100.0002.
// HintRemark is a flag in the source, but the target column receives the text of Remark when it is
// true.
TEST_F(CustomersTest, EveryColumnTakesItsOwnSourceColumn) {
  const CopiedColumn columns[] = {
      {"RegTime", When(2009, 11, 3, 9, 7), "RegTime", "2009-11-03 09:07:00"},
      {"customerID", Text("O'Neil_shop"), "NickName", "O'Neil_shop"},
      {"Name", Text("O'Neil"), "CustomerName", "O'Neil"},
      {"province", Text("上海"), "Province", "上海"},
      {"City", Text("上海市"), "City", "上海市"},
      {"Area", Text("黄浦区"), "Town", "黄浦区"},
      {"Adr", Text("南京东路100号"), "Adr", "南京东路100号"},
      {"Zip", Text("200001"), "Zip", "200001"},
      {"Tel", Text("13916210002"), "Tel", "13916210002"},
      {"eMail", Text("oneil@gmail.com"), "Email", "oneil@gmail.com"},
      {"QQ", Text("10001"), "QQ", "10001"},
      {"Remark", Text("发货前电话确认"), "Remark", "发货前电话确认"},
      {"memberID", Text("M0002"), "MemberID", "M0002"},
      {"py", Text("ONEIL"), "PyCode", "ONEIL"},
      {"blacklist", true, "BlackList", "True"},
      {"style", Text("挑剔"), "Style", "挑剔"},
      {"purchasing_power", Text("高"), "Power", "高"},
      {"price_sensitive", Text("敏感"), "Sensitive", "敏感"},
      {"feelings", Text("一般"), "Feelings", "一般"},
      {"Reserved1", Text("r1"), "Reserved1", "r1"},
      {"Reserved2", Text("r2"), "Reserved2", "r2"},
      {"Reserved3", Text("r3"), "Reserved3", "r3"},
      {"HintRemark", true, "HintRemark", "发货前电话确认"},
      {"ArrearageValue", Amount(1'205'000), "ArrearageValue", "120.5"},
      {"LastTradeDate", When(2011, 3, 1, 16, 40), "LastTradeDate", "2011-03-01 16:40:00"},
      {"amount_include_ship", Amount(52'300'001), "TradeTotal", "5230.0001"},
      {"times", Whole(21), "TradeCount", "21"},
      {"amount", Amount(51'000'002), "GoodsTotal", "5100.0002"},
      {"score", 5230.5, "Score", "5230.5"},
      {"profit", Amount(15'800'003), "ProfitTotal", "1580.0003"},
      {"preDeposit", Amount(2'000'004), "Balance", "200.0004"},
  };
  // These three names become ids in the target, so they are checked by lookup below and not
  // through the array.
  Cells cells{{"Class", Text("批发客户")}, {"memberGrade", Text("银卡会员")}, {"Seller", Text("小王")}};
  for (const CopiedColumn& c : columns) cells[c.source] = c.value;
  AddCustomer("O'Neil_shop", cells);
  // A second class comes before the wanted one, so a lookup that just took the first row would
  // give the wrong ClassID.
  Add("kx_CustomerClass", {{"Class", Text("普通客户")}});
  Add("kx_CustomerClass", {{"Class", Text("批发客户")}});
  Add("kx_member_Grade", {{"Grade", Text("银卡会员")}});
  // The staff row goes straight into the target with a known id, which SellerID must then show as
  // 77.
  target_->Execute("insert into G_Cfg_StaffList (StaffID, Name) values (77, ?)", {Text("小王")});
  Run();
  for (const CopiedColumn& c : columns) EXPECT_EQ(Column(c.target, "O'Neil_shop"), c.written) << c.target;
  EXPECT_EQ(Column("ClassID", "O'Neil_shop"),
            FirstId("select ClassID as A from G_Cfg_CustomerClass where ClassName=?", {Text("批发客户")}));
  EXPECT_EQ(Column("MemberGradeID", "O'Neil_shop"), FirstId("select MemberGradeID as A from G_Cfg_MemberGrade"));
  EXPECT_EQ(Column("SellerID", "O'Neil_shop"), "77");
  EXPECT_EQ(Column("Operator", "O'Neil_shop"), "升级建立");
  EXPECT_EQ(Column("Mobile", "O'Neil_shop"), "");  // not mapped: the default
  EXPECT_GT(std::stoi(Column("CustomerID", "O'Neil_shop")), 0);
}

// The empty class name matches the class whose name is empty, while the empty grade and seller
// give 0. A null RegTime becomes 1899-12-30 and null amounts become 0, but LastTradeDate and
// TradeCount stay null; "is null" is asked in SQL because a null would read as empty text. With
// HintRemark false, the remark is kept and the hint is left empty.
TEST_F(CustomersTest, EmptyNamesAreLookedUpLikeAnyOtherAndNullsTakeTheirModesDefaults) {
  Add("kx_CustomerClass", {{"Class", Text("")}});
  Add("kx_member_Grade", {{"Grade", Text("普通会员")}});
  AddCustomer("moonlight", {{"Class", Text("")}, {"memberGrade", Text("")}, {"Seller", Text("")},
                            {"Remark", Text("不提示")}, {"HintRemark", false}});
  AddCustomer("pp_10086", {{"Class", Text("不存在")}, {"memberGrade", Text("普通会员 ")}, {"Seller", Text("小李")}});
  Run();
  EXPECT_EQ(Rows("select ClassID as A, MemberGradeID as B, SellerID as C, RegTime as D, CustomerName as E, "
                 "BlackList as F, Remark as G, HintRemark as H, LastTradeDate is null as I, TradeCount is null as J, "
                 "TradeTotal as K, Score as L, Balance as M from G_Customer_CustomerList where NickName='moonlight'"),
            (Table{{FirstId("select ClassID as A from G_Cfg_CustomerClass"), "0", "0", "1899-12-30", "", "False",
                    "不提示", "", "1", "1", "0", "0", "0"}}));
  // The collation ignores trailing blanks; an unknown class and a seller without staff give 0.
  EXPECT_EQ(Rows("select ClassID as A, MemberGradeID as B, SellerID as C from G_Customer_CustomerList "
                 "where NickName='pp_10086'"),
            (Table{{"0", FirstId("select MemberGradeID as A from G_Cfg_MemberGrade"), "0"}}));
  // Both customers end with SellerID 0, yet the expected staff count is 1, and grades have no
  // entry although moonlight's grade gave 0 too.
  EXPECT_EQ(context_->unresolvedLookups.Counts(),
            (std::map<std::string, int>{{"G_Cfg_CustomerClass.ClassName", 1}, {"G_Cfg_StaffList.Name", 1}}));
}

// Amounts are ten-thousandths, so 125'000 ticks read 12.5 and one tick reads 0.0001. The least
// value matters because its magnitude does not fit a signed 64-bit integer, so the sign cannot
// simply be flipped before formatting.
TEST_F(CustomersTest, ArrearageIsWrittenAsItsShortestDecimalText) {
  const std::tuple<const char*, Value, const char*> cases[] = {
      {"null", {}, "0"},
      {"zero", Amount(0), "0"},
      {"half", Amount(125'000), "12.5"},
      {"negative", Amount(-32'500), "-3.25"},
      {"tick", Amount(1), "0.0001"},
      {"most", Amount(INT64_MAX), "922337203685477.5807"},
      {"least", Amount(INT64_MIN), "-922337203685477.5808"},
  };
  for (const auto& [id, amount, written] : cases) AddCustomer(id, {{"ArrearageValue", amount}});
  Run();
  for (const auto& [id, amount, written] : cases) EXPECT_EQ(Column("ArrearageValue", id), written) << id;
}

// Midnight drops the time, a moment before the 1899-12-30 epoch keeps its own time of day, and
// nulls read as empty. For RegTime, c's stored epoch date cannot be told from the missing dates of
// a and b.
TEST_F(CustomersTest, LastTradeDateAndTradeCountAreCopiedAsText) {
  AddCustomer("a", {{"LastTradeDate", When(2011, 1, 15)}, {"times", Whole(0)}});
  AddCustomer("b", {{"LastTradeDate", When(1899, 12, 28, 14, 30)}, {"times", Whole(2147483647)}});
  AddCustomer("c", {{"RegTime", When(1899, 12, 30)}});
  Run();
  EXPECT_EQ(Rows("select NickName as A, LastTradeDate as B, TradeCount as C, RegTime as D "
                 "from G_Customer_CustomerList order by NickName"),
            (Table{{"a", "2011-01-15", "0", "1899-12-30"},
                   {"b", "1899-12-28 14:30:00", "2147483647", "1899-12-30"},
                   {"c", "", "", "1899-12-30"}}));
}

// Both customers with the same nick are kept, and the score goes to the one added first, told
// apart by CustomerName. The third record has an unknown nick and no date or score: it is written
// with CustomerID 0, 1899-12-30 and 0, and counted once as unresolved.
TEST_F(CustomersTest, ScoreRecordsAttachToTheFirstCustomerOfTheirNick) {
  AddCustomer("tb_lemon88", {{"Name", Text("张伟")}});
  AddCustomer("O'Neil_shop");
  AddCustomer("tb_lemon88", {{"Name", Text("张伟（重复）")}});
  Add("kx_CustomerScore", {{"Customer", Text("tb_lemon88")}, {"Date", When(2011, 2, 20, 10, 5)}, {"Score", 118.5},
                           {"Remark", Text("订单 1001 积分")}});
  Add("kx_CustomerScore",
      {{"Customer", Text("O'Neil_shop")}, {"Date", When(2011, 3, 1)}, {"Score", -50.0}, {"Remark", Text("积分兑换")}});
  Add("kx_CustomerScore", {{"Customer", Text("散客")}, {"Remark", Text("找不到的客户")}});
  Run();
  EXPECT_EQ(Rows("select count(*) as A from G_Customer_CustomerList where NickName='tb_lemon88'"), (Table{{"2"}}));
  std::string first = FirstId("select CustomerID as A from G_Customer_CustomerList where CustomerName=?", {Text("张伟")});
  EXPECT_EQ(Rows("select CustomerID, ChargeTime, Score, Summary, Operator, TradeID "
                 "from G_Customer_Score order by ScoreID"),
            (Table{{first, "2011-02-20 10:05:00", "118.5", "订单 1001 积分", "", "0"},
                   {Column("CustomerID", "O'Neil_shop"), "2011-03-01", "-50", "积分兑换", "", "0"},
                   {"0", "1899-12-30", "0", "找不到的客户", "", "0"}}));
  // Three customers and three scores give 3 and not 6: the progress starts over for a section
  // instead of adding up.
  EXPECT_EQ(frame_.position, 3);
  EXPECT_EQ(frame_.maximum, 3);
  EXPECT_EQ(context_->unresolvedLookups.Count("G_Customer_CustomerList.NickName"), 1);
}

// The source score is a floating-point number, but the target takes it as money, which ends near
// 922337203685477.58; 1e15 is beyond that. The message must name the table, the customer, the
// column and the value.
TEST_F(CustomersTest, AnAmountBeyondMoneyNamesTheCustomer) {
  AddCustomer("ok");
  AddCustomer("big'spender", {{"score", 1e15}});
  try {
    Run();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "kx_Customer 客户编号 big'spender 的 score 超出金额的范围：\"1e+15\"");
  }
  // The customer before the failing one stays written; the failing one leaves no row.
  EXPECT_EQ(Rows("select NickName as A from G_Customer_CustomerList"), (Table{{"ok"}}));
}

// A customer takes one id: taken for all of them at once where the target answers several
// in one exchange, and each used, in its order, so that a whole run leaves no gap and the
// counter stops at the last one used.
TEST_F(CustomersTest, EveryCustomerTakesTheNextIdAndNoneIsLeftOver) {
  const char* customers[] = {"甲", "乙", "丙", "丁", "戊", "己", "庚"};
  for (const char* customer : customers) AddCustomer(customer);
  Run();
  Table ids = Rows("select CustomerID from G_Customer_CustomerList order by CustomerID");
  ASSERT_EQ(ids.size(), std::size(customers));
  // The starting id is not fixed by the test, so the others are checked relative to it: seven
  // customers must take first to first + 6.
  int first = std::stoi(ids[0][0]);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(std::stoi(ids[i][0]), first + static_cast<int>(i));
  // The loop above proves there is no gap; this one proves that the ids follow the order in which
  // the customers were added.
  for (std::size_t i = 0; i < std::size(customers); ++i) {
    EXPECT_EQ(Column("CustomerID", customers[i]), std::to_string(first + static_cast<int>(i))) << customers[i];
  }
  // Ids reserved but not used would leave LastID above the last customer's id.
  EXPECT_EQ(FirstId("select LastID from G_Sys_IdCounter where TableName='g_customer_customerlist'"), ids.back()[0]);
}
