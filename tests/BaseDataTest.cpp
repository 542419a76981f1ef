/*
 * Runs the base-data upgrade step against small hand-made sources and compares what lands in the
 * target, read back as text tables. Each test plants its source rows with Add, and where needed
 * changes the target first, then calls Run once and queries the result. The fixture's target,
 * context and frame carry the rows, the cached ids and notices, and the progress shown, so
 * anything the step must find has to be in place before Run.
 */
#include "StepTest.h"
#include "steps/Steps.h"

using namespace zv;

namespace {

class BaseDataTest : public StepTest {
 protected:
  // Declaring Run here hides the base overload, so the call has to be qualified to reach it.
  void Run() { StepTest::Run({UpgradeBaseData}); }
};

}  // namespace

TEST_F(BaseDataTest, EmptySourceStillGivesTheOneWarehouse) {
  Run();
  EXPECT_EQ(Rows("select WarehouseID as A, WarehouseName as B, WarehouseType as C, bBlockUp as D "
                 "from G_Cfg_WareHouseList"),
            (Table{{std::to_string(context_->cachedWarehouseId), "主仓库", "0", "False"}}));
  // The comparison above takes its expected id from the context and would also pass with 0, so the
  // id is checked separately.
  EXPECT_GT(context_->cachedWarehouseId, 0);
  EXPECT_EQ(Rows("select bPositions2 as A, OrderPos as B from G_Cfg_WareHouseList"), (Table{{"False", "0"}}));
  EXPECT_EQ(frame_.statuses.front(), "升级：默认仓库");
  EXPECT_EQ(frame_.statuses.back(), "升级：kx_GoodsDesc");
  EXPECT_EQ(frame_.statuses.size(), 15u);
  // With no source records the bar is left at 0 of 0, although each section still announces
  // itself.
  EXPECT_EQ(frame_.position, 0);
  EXPECT_EQ(frame_.maximum, 0);
  EXPECT_TRUE(Rows("select ShopID as A from G_Cfg_ShopList").empty());
  EXPECT_TRUE(Rows("select DescID as A from G_Cfg_GoodsDesc").empty());
}

TEST_F(BaseDataTest, ShopsCarryTheirPlatformKeysByExactType) {
  // The type is a Value rather than a string so that one shop can pass a null.
  auto shop = [&](const char* name, Value type) {
    Add("kx_Shop", {{"Name", std::string(name)}, {"Type", type}, {"APIkey", std::string("k")},
                    {"APIsecret", std::string("s")}, {"uin", std::string("u")}, {"spid", std::string("p")},
                    {"token", std::string("t")}, {"seckey", std::string("c")}, {"Area", std::string("西湖区")},
                    {"User", std::string("seller")}, {"Pass", std::string("secret")}});
  };
  shop("淘宝店", std::string("淘宝网"));
  shop("拍拍店", std::string("拍拍网"));
  // The trailing space makes this type differ from 淘宝网, so the shop gets neither key pair: AppKey
  // and AppSecret stay empty, as for the null type.
  shop("空格店", std::string("淘宝网 "));
  shop("无类型", std::monostate{});
  Run();
  // 淘宝网 takes APIkey and APIsecret (k, s), 拍拍网 takes uin and spid (u, p). Key3 and Key4 are filled
  // from token and seckey whatever the type, hence "tc" in each row.
  EXPECT_EQ(Rows("select ShopName as A, AppKey as B, AppSecret as C, Key3 || Key4 as D from G_Cfg_ShopList "
                 "order by ShopID"),
            (Table{{"淘宝店", "k", "s", "tc"}, {"拍拍店", "u", "p", "tc"}, {"空格店", "", "", "tc"},
                   {"无类型", "", "", "tc"}}));
  // One distinct row for four shops shows that these columns don't depend on the type.
  EXPECT_EQ(Rows("select distinct Town as A, LoginUser as B, LoginPWD as C from G_Cfg_ShopList"),
            (Table{{"西湖区", "seller", "secret"}}));
}

TEST_F(BaseDataTest, PositionsFindTheUnassignedShelfWhenThereIsOne) {
  Add("kx_place", {{"Place", std::string("A-01")}});
  Add("kx_place", {{"Place", std::string("A-01")}});
  // The shelf goes straight into the target before the step runs; its id 9 must then turn up in
  // the positions.
  target_->Execute("insert into G_Cfg_ShelfList (ShelfID, ShelfName) values (9, ?)", {std::string("未分区")});
  Run();
  // No order is needed: both rows should be alike except for their ids.
  Table rows = Rows("select ShelfID as A, PositionsName as B, PositionsID as C from G_Cfg_PositionsList");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "9");
  EXPECT_EQ(rows[1][1], "A-01");
  EXPECT_NE(rows[0][2], rows[1][2]);  // duplicates stay separate rows with their own ids
}

TEST_F(BaseDataTest, PickListsAndPartnersKeepEveryRecord) {
  // The same name is used for a spec and a color, so the two rows can be told apart by SpecType
  // alone.
  Add("kx_SpecList", {{"Spec", std::string("标准")}});
  Add("kx_ColorList", {{"Color", std::string("标准")}});
  Add("kx_StockOut_Reason", {{"Cause", std::string("损坏")}});
  Add("kx_StockIN_Reason", {{"Cause", std::string("退货")}});
  // A unit with no fields still yields a row, type 6 with an empty value.
  Add("kx_Unit", {});
  // The apostrophe would break a statement that pasted the name unescaped between quotes.
  Add("kx_Provider", {{"Name", std::string("O'Neil")}, {"Phone", std::string("123")}, {"QQ", std::string("10001")},
                      {"Fax", std::string("0571-8")}, {"Range", std::string("茶")}});
  Add("kx_Provider", {{"Name", std::string("O'Neil")}});
  Add("kx_SndStyle", {{"Style", std::string("顺丰")}, {"bMonth", true}, {"LinkStyle", std::string("95338")}});
  Run();
  EXPECT_EQ(Rows("select SpecType as A, SpecName as B from G_Cfg_SpecList order by SpecType"),
            (Table{{"1", "标准"}, {"2", "标准"}}));
  EXPECT_EQ(Rows("select ListType as A, ListValue as B from G_Cfg_OtherList order by ListType"),
            (Table{{"6", ""}, {"7", "损坏"}, {"8", "退货"}}));
  Table providers = Rows("select ProviderID as A, ProviderName as B, Tel as C, QQ as D, Fax as E, Products as F "
                         "from G_Cfg_ProviderList");
  ASSERT_EQ(providers.size(), 2u);
  EXPECT_NE(providers[0][0], providers[1][0]);
  // The id isn't known beforehand, so it is compared with itself; the check above covers its
  // uniqueness.
  EXPECT_EQ(providers[0], (std::vector<std::string>{providers[0][0], "O'Neil", "123", "10001", "0571-8", "茶"}));
  EXPECT_EQ(Rows("select Name as A, bMonthCharge as B, Tel as C from G_Cfg_LogisticList"),
            (Table{{"顺丰", "True", "95338"}}));
}

TEST_F(BaseDataTest, TradeFlagsFillTheSlotsInTagOrderThenTheGoodsFlagsAreRenamed) {
  // A different name is planted first, so finding 停产 afterwards proves the step wrote it.
  target_->Execute("update G_Cfg_RecordFlag set FlagName=? where FlagID=26", {std::string("旧名")});
  const char* names[] = {"一", "", "三", "四", "五", "六", "七"};
  // Tags are added from 7 down to 1, so slots filled in insertion order would fail the test.
  for (int tag = 7; tag >= 1; --tag) {
    Add("kx_TradeFlag", {{"tag", std::int64_t{tag}}, {"sFlag", std::string(names[tag - 1])},
                         {"BGColor", std::int64_t{tag * 100}}, {"FontColor", std::int64_t{tag}}});
  }
  // Tag 2 has an empty name and belongs to slot 19, whose name must survive; it is read before Run
  // for comparison.
  std::string before19 = Rows("select FlagName as A from G_Cfg_RecordFlag where FlagID=19")[0][0];
  Run();
  // Tag n lands in FlagID 17 + n: tag 3 goes to 20 with name 三, background 300 and font 3.
  EXPECT_EQ(Rows("select FlagName as A, BGColor as B, FontColor as C from G_Cfg_RecordFlag "
                 "where FlagID in (18, 20, 23) order by FlagID"),
            (Table{{"一", "100", "1"}, {"三", "300", "3"}, {"六", "600", "6"}}));
  EXPECT_EQ(Rows("select FlagName as A from G_Cfg_RecordFlag where FlagID=19"), (Table{{before19}}));
  EXPECT_EQ(Rows("select FlagName as A from G_Cfg_RecordFlag where FlagID=26"), (Table{{"停产"}}));
  // The seventh flag finds no slot: its name is absent from the table and appears in the single
  // notice instead.
  EXPECT_EQ(Rows("select count(*) as A from G_Cfg_RecordFlag where FlagName=?", {std::string("七")}), (Table{{"0"}}));
  ASSERT_EQ(context_->notices.size(), 1u);
  EXPECT_NE(context_->notices[0].find("七"), std::string::npos);
}

TEST_F(BaseDataTest, CustomFieldsAreEditedOrAddedAndTheLastTemplateStays) {
  Add("kx_MyField", {{"DefineField", std::string("自定义1")}, {"DefineFieldName", std::string("产地")},
                     {"ItemForSelect1", std::string("杭州")}});
  Add("kx_MyField", {{"DefineField", std::string("自定义3")}, {"DefineFieldName", std::string("季节")}});
  Add("kx_MyField", {{"DefineField", std::string("自定价1")}, {"DefineFieldName", std::string("批发价")}});
  // The trailing space keeps this from matching, so field 31, though queried below, must return no
  // row.
  Add("kx_MyField", {{"DefineField", std::string("自定价2 ")}, {"DefineFieldName", std::string("不匹配")}});
  Add("kx_GoodsDesc", {{"DefineModal", std::string("第一")}, {"bOK", false}});
  // The length shows that a long template isn't cut, and bOK tells which of the two records was
  // kept.
  Add("kx_GoodsDesc", {{"DefineModal", std::string(5000, 'z')}, {"bOK", true}});
  Run();
  EXPECT_EQ(Rows("select FieldID as A, FieldCaption as B, ReservedValue1 as C, FieldType as D from G_Cfg_DefineField "
                 "where FieldID in (10, 12, 30, 31) order by FieldID"),
            (Table{{"10", "产地", "杭州", "1"},
                   {"12", "季节", "", "0"},  // an added row takes the defaults
                   {"30", "批发价", "", "2"}}));
  EXPECT_EQ(Rows("select bOK as A, length(DefineModal) as B from G_Cfg_GoodsDesc"), (Table{{"True", "5000"}}));
  EXPECT_EQ(frame_.maximum, 2);  // the bar runs over the last section's two records
  EXPECT_EQ(frame_.position, 2);
}
