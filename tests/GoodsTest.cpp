/*
 * Runs the reference data step and then the goods step over small source tables, and compares the
 * rows written to the G_ tables, cell by cell as text. A table test first fills the kx_ tables
 * through Add, AddGoods or AddClass, then calls Run, then queries the result with Rows. Ids are
 * given during the run, so the tests join on them or read them back. Beyond the tables, checks
 * look at the counts kept in context_, the progress seen by frame_ and, for bad input, the exact
 * text of the Error.
 */
#include "StepTest.h"

#include <optional>

#include "steps/GoodsClasses.h"
#include "steps/Steps.h"
#include "toolkit/Error.h"
#include "upgrade/RunReport.h"

using namespace zv;

namespace {

using Text = std::string;

// A tick is a ten-thousandth of the currency unit: M(590000) is read back as "59" and M(10000) as
// "1".
Money M(std::int64_t ticks) { return Money{ticks}; }

// Reference data first, as a run does it: providers, positions and the renamed goods flags.
class GoodsTest : public StepTest {
 protected:
  // Hides StepTest::Run so that a test here need not name the steps. The order matters: goods
  // refer to flags, providers and positions, whose rows must be there before the goods step looks
  // them up.
  void Run() { StepTest::Run({UpgradeBaseData, UpgradeGoods}); }

  // The father is a Value rather than a string so that a test can pass NULL (std::monostate) as
  // well as an empty text.
  void AddClass(const char* name, const char* code, const char* level, Value father, std::int64_t orderPos) {
    Add("kx_GoodsClass", {{"Name", Text(name)}, {"Code", Text(code)}, {"Level", Text(level)}, {"Father", father},
                          {"OrderPos", orderPos}});
  }

  // A code grows by two digits a level, and below the top level Father holds the parent's full
  // code. The expected ids, parents and counts in the tests follow from exactly these eight rows,
  // so a row added or moved here changes them.
  void AddTree() {
    AddClass("T恤", "010101", "2", Text("0101"), 1);  // before its parent in the file
    AddClass("服装", "01", "0", std::monostate{}, 1);
    AddClass("礼品", "04", "0", Text("01"), 2);  // a top-level class ignores its Father
    AddClass("男装", "0101", "1", Text("01"), 1);
    AddClass("O'Neil", "05", "0", Text(""), 3);
    AddClass("孤儿", "0901", "1", Text("09"), 2);
    AddClass("圆领", "01010101", "3", Text("010101"), 1);
    AddClass("男装", "0102", "1", Text("04"), 3);  // the same name under another parent
  }

  std::string ClassId(const char* name, int level) {
    return Rows("select ClassID as A from G_Goods_GoodsClass where ClassName='" + std::string(name) +
                "' and ClassLevel=" + std::to_string(level) + " order by ClassID")[0][0];
  }
};

}  // namespace

// Expected rows stand in id order and come out level by level: T恤 is first in the source but gets
// its id after the level 0 and level 1 classes, so a parent has its id before a child needs it. 孤儿
// names the absent parent 09 and is kept without one.
TEST_F(GoodsTest, ClassTreeLinksEachClassToItsParentByLevelAndCode) {
  AddTree();
  Run();
  // The left join keeps classes without a parent, shown as "-"; an inner join would drop the three
  // top classes and 孤儿 from the comparison. The two 男装 are told apart by code: 0101 lies under 服装
  // (01), 0102 under 礼品 (04).
  EXPECT_EQ(Rows("select c.ClassName as A, c.ClassLevel as B, c.OrderPos as C, c.ClassID2 as D, "
                 "coalesce(p.ClassName, '-') as E from G_Goods_GoodsClass c "
                 "left join G_Goods_GoodsClass p on p.ClassID = c.FatherID order by c.ClassID"),
            (Table{{"服装", "0", "1", "01", "-"},
                   {"礼品", "0", "2", "04", "-"},
                   {"O'Neil", "0", "3", "05", "-"},
                   {"男装", "1", "1", "0101", "服装"},
                   {"孤儿", "1", "2", "0901", "-"},
                   {"男装", "1", "3", "0102", "礼品"},
                   {"T恤", "2", "1", "010101", "男装"},
                   {"圆领", "3", "1", "01010101", "T恤"}}));
  // The join above can't tell a zero FatherID from an id that leads nowhere, so the zeros are
  // counted: 服装, 礼品, O'Neil and 孤儿.
  EXPECT_EQ(Rows("select count(*) as A from G_Goods_GoodsClass where FatherID=0"), (Table{{"4"}}));
}

// A path starts at a top-level class, so 男装 alone finds nothing although two classes bear that
// name. 礼品>>男装>>T恤 fails because T恤 hangs under 0101, not 0102, and the four-name path fails
// although 圆领 exists at level 3. A trailing space does no harm.
TEST_F(GoodsTest, GoodsFindTheirClassByAPathOfUpToThreeNames) {
  AddTree();
  struct Case {
    const char* path;
    const char* classCode;  // the 2.3 code of the class found; nullptr: none
  } cases[] = {
      {"服装", "01"},         {"服装>>男装", "0101"},        {"服装>>男装>>T恤", "010101"},
      {"礼品>>男装", "0102"}, {"O'Neil", "05"},               {"服装>>男装>>T恤>>圆领", nullptr},
      {">>男装", nullptr},    {"男装", nullptr},              {"礼品>>男装>>T恤", nullptr},
      {"", nullptr},          {"服装>>孤儿", nullptr},        {"服装 ", "01"},
  };
  int number = 0;
  // Numbers run from G1 to G12, and as text G10 sorts before G2. The result is therefore ordered
  // by GoodsID, which follows the order of adding, so that row i belongs to case i.
  for (const auto& c : cases) AddGoods(("G" + std::to_string(++number)).c_str(), {{"Class", Text(c.path)}});
  Run();
  Table found = Rows("select g.ClassID, coalesce(c.ClassID2, '-') from G_Goods_GoodsList g "
                     "left join G_Goods_GoodsClass c on c.ClassID=g.ClassID order by g.GoodsID");
  // Fatal on purpose: the loop indexes both lists with the same i.
  ASSERT_EQ(found.size(), std::size(cases));
  for (std::size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i][1], cases[i].classCode ? cases[i].classCode : "-") << cases[i].path;
    // A dash alone would also come from an id without a class row, so the stored ClassID must be 0
    // as well.
    if (!cases[i].classCode) {
      EXPECT_EQ(found[i][0], "0") << cases[i].path;
    }
  }
  // Six cases find no class; leaving out the empty path gives 5.
  EXPECT_EQ(context_->unresolvedLookups.Count("G_Goods_GoodsClass.ClassName"), 5);  // the empty path is no loss
}

// After a match the count goes on behind it: ">>>>" holds two separators, not the three that
// overlapping matches would give, and the third character of ">>>" is left over.
TEST_F(GoodsTest, SeparatorsAreCountedWithoutOverlap) {
  struct Case {
    const char* text;
    int count;
  } cases[] = {{"", 0}, {"a", 0}, {"a>b", 0}, {"a>>b", 1}, {">>>", 1}, {">>>>", 2}, {"a>>b>>c>>d", 3}};
  for (const auto& c : cases) EXPECT_EQ(CountSeparators(c.text, ">>"), c.count) << c.text;
}

// One fully filled goods record is followed into each table it reaches. The source cells have
// distinct values where possible, so a column copied to the wrong place shows up.
TEST_F(GoodsTest, EveryGoodsRecordWritesItsRowsWithEveryColumn) {
  Add("kx_Provider", {{"Name", Text("义乌批发")}});
  Add("kx_place", {{"Place", Text("A区-01")}});
  // Price_aver and nDedute carry five decimals to show rounding to four: 25.12346 becomes 25.1235
  // and 0.12346 becomes 0.1235. Price_aver feeds FixCostPrice, the warehouse cost and the stock
  // log, while Price_cost feeds Price_Cost and the provider's price; 24.5 and 25.1235 keep the two
  // apart.
  AddGoods("G001", {{"Class", Text("")},
                    {"Price_aver", Text("25.12346")},
                    {"Stock_Place", Text("A区-01")},
                    {"Status", Text("新品")},
                    {"Stock", Text("120.5")},
                    {"Provider", Text("义乌批发")},
                    {"Price_cost", Text("24.5")},
                    {"ProviderGoodsNO", Text("YW-01")},
                    {"Stocks_warning", Text("10")},
                    {"Name", Text("纯棉T恤")},
                    {"Spec", Text("M")},
                    {"Unit", Text("件")},
                    {"Price_detail", M(590000)},
                    {"Price_wholesale", M(450000)},
                    {"Price_member", M(520000)},
                    {"Price1", M(10000)},
                    {"Price2", M(20000)},
                    {"Price3", M(30000)},
                    {"nScore", std::int64_t{7}},
                    {"nDedute", Text("0.12346")},
                    {"barCode", Text("6901")},
                    {"producingArea", Text("义乌")},
                    {"weight", 0.25},
                    {"pyCode", Text("CMTX")},
                    {"Trade_name", Text("名一")},
                    {"Trade_name2", Text("名二")},
                    {"Trade_name3", Text("名三")},
                    {"Remark", Text("备注")},
                    {"bOutSnd", true}});
  Run();
  // Both ids are given during the run, so they are read back here and used in the expected rows
  // instead of fixed numbers.
  const std::string goodsId = Rows("select GoodsID from G_Goods_GoodsList")[0][0];
  const std::string warehouseId = std::to_string(context_->cachedWarehouseId);
  EXPECT_EQ(Rows("select GoodsNO, ClassID, GoodsName, GoodsName2, GoodsSpec, Unit, Price_Cost, Price_Detail, "
                 "Price_Wholesale, Price_Member, Price1, Price2, Price3, BonusPoints, CommisionPara, CommisionType, "
                 "BarCode, Brand, Origin, Weight, PyCode, TradeName1, TradeName2, TradeName3, Remark, "
                 "Reserved1 || Reserved2 || Reserved3 || Reserved4, OrderPos, bAgent, FixCostPrice "
                 "from G_Goods_GoodsList"),
            (Table{{"G001", "0", "纯棉T恤", "", "M", "件", "24.5", "59", "45", "52", "1", "2", "3", "7", "0.1235",
                    "0", "6901", "", "义乌", "0.25", "CMTX", "名一", "名二", "名三", "备注", "", "0", "True",
                    "25.1235"}}));
  // In SQL a NULL is not equal to 0, so the row is counted only if each of these switches was
  // really written as 0.
  EXPECT_EQ(Rows("select count(*) from G_Goods_GoodsList where bStorage=0 and bGift=0 and bNegativeStock=0 and "
                 "bBlockUp=0 and bMultiUnit=0 and bPricePurchaseRefresh=0 and bPreSell=0 and bPackage=0 and "
                 "bFixCost=0 and NewTime is not null"),
            (Table{{"1"}}));
  // Joining on the id proves that FlagID points at the flag of that name; a FlagID of 0 would
  // leave the result empty.
  EXPECT_EQ(Rows("select f.FlagName from G_Goods_GoodsList g join G_Cfg_RecordFlag f on f.FlagID=g.FlagID"),
            (Table{{"新品"}}));
  EXPECT_EQ(Rows("select Operator, Summary, GoodsID, OperatorTime is not null from G_Goods_EditLog"),
            (Table{{"系统升级", "2.3版本升级建立", goodsId, "1"}}));
  EXPECT_EQ(Rows("select WarehouseID, GoodsID, PriceCost from G_Goods_PriceCost"),
            (Table{{warehouseId, goodsId, "25.1235"}}));
  EXPECT_EQ(Rows("select GoodsID, SpecID, SpecName from G_Goods_GoodsSpec"), (Table{{goodsId, "0", ""}}));
  // The stock row hangs on SpecID 0, the same id as the nameless specification above, and reaches
  // its position by a resolved id.
  EXPECT_EQ(Rows("select s.WarehouseID, s.GoodsID, s.SpecID, s.Stock, p.PositionsName, s.AlarmCount, s.AlarmType "
                 "from G_Stock_Spec s join G_Cfg_PositionsList p on p.PositionsID=s.PositionsID"),
            (Table{{warehouseId, goodsId, "0", "120.5", "A区-01", "10", "0"}}));
  // The opening stock also enters the change log, with the same quantity as the stock row and the
  // average price as its price.
  EXPECT_EQ(Rows("select InCount, WarehouseID, GoodsID, Price, Summary, chgTime is not null from G_Stock_ChgLog"),
            (Table{{"120.5", warehouseId, goodsId, "25.1235", "从2.3版本升级", "1"}}));
  EXPECT_EQ(Rows("select g.GoodsID, p.ProviderName, g.Price, g.GoodsNO from G_Goods_Provider g "
                 "join G_Cfg_ProviderList p on p.ProviderID=g.ProviderID"),
            (Table{{goodsId, "义乌批发", "24.5", "YW-01"}}));
  // The total covers both steps, so a status added to or dropped from the reference data step
  // changes it too. The last three show the goods step's order: classes come before the goods that
  // look them up.
  EXPECT_EQ(frame_.statuses.size(), 18u);
  EXPECT_EQ((std::vector<std::string>(frame_.statuses.end() - 3, frame_.statuses.end())),
            (std::vector<std::string>{"升级：kx_GoodsClass", "升级：kx_Goods", "升级：kx_GoodsFit"}));
}

// Names that match nothing and names left empty both end as 0, but only the former are counted as
// unresolved: each count below is 1, although the second record leaves the same fields empty.
TEST_F(GoodsTest, UnresolvedReferencesGiveZeroAndDuplicateNumbersStaySeparate) {
  Add("kx_place", {{"Place", Text("A区-01")}});
  AddGoods("G001", {{"Status", Text("热销")}, {"Stock_Place", Text("没有的货位")}, {"Provider", Text("没有的供应商")},
                    {"Stocks_warning", Text("")}});
  // The same goods number again: it must become a second row with its own GoodsID, not update or
  // replace the first.
  AddGoods("G001", {{"Status", Text("")}, {"Stock_Place", Text("")}, {"Provider", Text("")}});
  Run();
  EXPECT_EQ(Rows("select g.GoodsNO, g.FlagID, s.PositionsID, s.AlarmCount from G_Goods_GoodsList g "
                 "join G_Stock_Spec s on s.GoodsID=g.GoodsID order by g.GoodsID"),
            (Table{{"G001", "0", "0", "0"}, {"G001", "0", "0", "0"}}));
  EXPECT_EQ(Rows("select count(distinct GoodsID) from G_Goods_GoodsList"), (Table{{"2"}}));
  // Without a provider found there is no provider row at all, unlike the stock row, which is kept
  // with position 0.
  EXPECT_TRUE(Rows("select GoodsID from G_Goods_Provider").empty());
  EXPECT_EQ(Rows("select count(*) from G_Stock_ChgLog"), (Table{{"2"}}));
  EXPECT_EQ(context_->unresolvedLookups.Count("G_Cfg_RecordFlag.FlagName"), 1);
  EXPECT_EQ(context_->unresolvedLookups.Count("G_Cfg_ProviderList.ProviderName"), 1);
}

// std::nullopt stands for a source without any kx_baseInfo row, which differs from a row holding
// false.
class NegativeStockTest : public GoodsTest, public ::testing::WithParamInterface<std::optional<bool>> {};

TEST_P(NegativeStockTest, TheSwitchTurnsItOnForEveryGoodsRow) {
  if (GetParam()) Add("kx_baseInfo", {{"negativeStock", *GetParam()}});
  AddGoods("G001");
  AddGoods("G002");
  Run();
  // A missing row counts as switched off. The switch applies to the whole run, so the count is
  // both goods or neither.
  std::string expected = GetParam().value_or(false) ? "2" : "0";
  EXPECT_EQ(Rows("select count(*) from G_Goods_GoodsList where bNegativeStock=1"), (Table{{expected}}));
}

INSTANTIATE_TEST_SUITE_P(Goods, NegativeStockTest, ::testing::Values(std::optional<bool>(true),
                                                                      std::optional<bool>(false), std::nullopt));

// The quote in the id K'1 must survive the lookup of a kit's members. The member OLD has no goods
// row and is kept with GoodsID 0, and the detail with ID 99 has no kit and does not show up among
// the members.
TEST_F(GoodsTest, KitsKeepTheirMembersFoundByGoodsNumber) {
  AddGoods("G001", {{"Spec", Text("M")}});
  Add("kx_GoodsFit", {{"ID", Text("K'1")}, {"GoodsNO", Text("TZ1")}, {"Name", Text("套装")},
                      {"Price_detail", M(1990000)}, {"Price_wholesale", M(1500000)}, {"price1", M(10000)},
                      {"price2", M(20000)}, {"price3", M(30000)}, {"Price_member", M(1800000)},
                      {"TradeName", Text("商品名一")}, {"Trade_name2", Text("商品名二")},
                      {"Trade_name3", Text("商品名三")}, {"Remark", Text("备注")}});
  // Only the id and the number are given, so this kit shows the defaults: zero prices and empty
  // texts.
  Add("kx_GoodsFit", {{"ID", Text("2")}, {"GoodsNO", Text("TZ2")}});
  Add("kx_GoodsFit_Detail", {{"ID", Text("K'1")}, {"GoodsNO", Text("G001")}, {"Spec", Text("M")},
                             {"Price", M(550000)}, {"Count", 2.5}, {"Unit", Text("件")}});
  Add("kx_GoodsFit_Detail", {{"ID", Text("K'1")}, {"GoodsNO", Text("OLD")}, {"Price", M(10000)}, {"Count", 1.0}});
  Add("kx_GoodsFit_Detail", {{"ID", Text("99")}, {"GoodsNO", Text("G001")}});
  Run();
  EXPECT_EQ(Rows("select GoodsNO, GoodsName, Price_Detail, Price_Wholesale, Price1, Price2, Price3, Price_Member, "
                 "TradeName1, TradeName2, TradeName3, Remark from G_Goods_GoodsListFit order by GoodsID"),
            (Table{{"TZ1", "套装", "199", "150", "1", "2", "3", "180", "商品名一", "商品名二", "商品名三", "备注"},
                   {"TZ2", "", "0", "0", "0", "0", "0", "0", "", "", "", ""}}));
  std::string goodsId = Rows("select GoodsID from G_Goods_GoodsList")[0][0];
  // Members keep their source order through RecID. The specification M of the first one ends as
  // SpecID 0, the id that goods rows get for their single specification.
  EXPECT_EQ(Rows("select k.GoodsNO, d.GoodsID, d.SpecID, d.Price, d.GoodsCount, d.Unit from G_Goods_GoodsListFitDetail d "
                 "join G_Goods_GoodsListFit k on k.GoodsID=d.FitGoodsID order by d.RecID"),
            (Table{{"TZ1", goodsId, "0", "55", "2.5", "件"}, {"TZ1", "0", "0", "1", "1", ""}}));
  // Progress counts kits, not members: there are two kx_GoodsFit rows but three detail rows.
  EXPECT_EQ(frame_.maximum, 2);
  EXPECT_EQ(frame_.position, 2);
}

// The comma in "12,5" is not taken as a decimal point. Rows are posted as the run goes: G002
// already has its goods and cost rows when its stock fails, and G003 is never reached.
TEST_F(GoodsTest, AValueThatIsNotANumberStopsTheRunNamingTheRecordAndKeepsWhatWasPosted) {
  AddGoods("G001");
  AddGoods("G002", {{"Stock", Text("12,5")}});
  AddGoods("G003");
  try {
    Run();
    // Reached only if Run throws nothing; without it the test would pass the message check by
    // skipping it.
    FAIL() << "the run went on";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "kx_Goods 货品编号 G002 的 Stock 不是数字：\"12,5\"");
  }
  EXPECT_EQ(Rows("select GoodsNO from G_Goods_GoodsList order by GoodsID"), (Table{{"G001"}, {"G002"}}));
  EXPECT_EQ(Rows("select count(*) from G_Goods_PriceCost"), (Table{{"2"}}));  // written before the stock row
  EXPECT_EQ(Rows("select count(*) from G_Stock_Spec"), (Table{{"1"}}));
}

// One bad cell in one source table and the full message it must cause. The bad cell stands last in
// cells, because PrintTo names the case after it.
struct ConversionCase {
  const char* table;
  StepTest::Cells cells;
  const char* message;
};

// Found by GoogleTest through the type's namespace. It shows a case as, for example,
// kx_GoodsClass.Level, so cells must not be empty.
void PrintTo(const ConversionCase& c, std::ostream* out) { *out << c.table << "." << c.cells.rbegin()->first; }

class ConversionErrorTest : public GoodsTest, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(ConversionErrorTest, NamesTheSourceColumnWhetherReadOrWritten) {
  const ConversionCase& c = GetParam();
  // AddGoods supplies the goods number G1, which the message quotes; other tables get just the
  // listed cells.
  if (std::string(c.table) == "kx_Goods") {
    AddGoods("G1", c.cells);
  } else {
    Add(c.table, c.cells);
  }
  try {
    Run();
    FAIL() << "the run went on";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), c.message);
  }
}

// Empty text is an error for nDedute and Stock, though Stocks_warning takes it as 0 in the test
// above. The message names the expected kind (amount, number or integer) and the record by its own
// key: goods number or class code.
INSTANTIATE_TEST_SUITE_P(
    Goods, ConversionErrorTest,
    ::testing::Values(
        ConversionCase{"kx_Goods", {{"nDedute", Text("")}}, "kx_Goods 货品编号 G1 的 nDedute 不是金额：\"\""},
        ConversionCase{"kx_Goods", {{"Stock", Text("")}}, "kx_Goods 货品编号 G1 的 Stock 不是数字：\"\""},
        ConversionCase{"kx_Goods", {{"Price_cost", Text("abc")}}, "kx_Goods 货品编号 G1 的 Price_cost 不是金额：\"abc\""},
        ConversionCase{"kx_GoodsClass", {{"Code", Text("01")}, {"Level", Text("一")}},
                       "kx_GoodsClass 分类编码 01 的 Level 不是整数：\"一\""}));

// Width is measured in code page 936, where this character takes two bytes: thirty need 60 bytes
// and lose five characters, twenty-five need 50 and stay whole. So G1 and G3 are reported and G2
// is not.
TEST_F(GoodsTest, TextsCutToFitTheirColumnAreReportedWithTheFirstRecord) {
  const std::string thirty = [] {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "码";
    return text;
  }();
  AddGoods("G1", {{"barCode", thirty}});
  AddGoods("G2", {{"barCode", thirty.substr(0, 25 * 3)}});  // 50 bytes in code page 936: fits exactly
  AddGoods("G3", {{"barCode", thirty}});
  Run();
  // length counts characters, not bytes, and the cut falls between characters.
  EXPECT_EQ(Rows("select length(BarCode) from G_Goods_GoodsList order by GoodsID"), (Table{{"25"}, {"25"}, {"25"}}));
  EXPECT_EQ(DescribeLeftovers(*context_),
            "以下文本超出3.0的列宽，已截断保存：\n"
            "  G_Goods_GoodsList.BarCode：2 条，如 kx_Goods 货品编号 G1、kx_Goods 货品编号 G3");
}
