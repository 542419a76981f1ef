#include "toolkit/Lookups.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "FakeStepFrame.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "targets/EmbeddedTarget.h"
#include "toolkit/Error.h"
#include "toolkit/Query.h"

using namespace zv;

namespace {

// A fresh embedded 3.0 database with a few rows to find.
class LookupsTest : public ::testing::Test {
 protected:
  LookupsTest() {
    CreateEmbeddedTarget(dir_.File("zv30.db"), false);
    db_ = OpenTestTarget(dir_.File("zv30.db"));
    db_->Execute("insert into G_Cfg_ProviderList (ProviderID, ProviderName) values (5, ?), (6, 'Plain'), (7, 'Plain')",
                 {std::string("O'Neil 供应商")});
    db_->Execute("insert into G_Goods_GoodsList (GoodsID, GoodsNO, bMultiSpec) values (10, 'A1', 1), (11, 'B''2', 0)");
    db_->Execute("insert into G_Goods_GoodsSpec (GoodsID, SpecID, SpecName) values (10, 100, ?), (11, 110, ?)",
                 {std::string("红"), std::string("红")});
    db_->Execute("insert into G_Cfg_PositionsList (PositionsID, PositionsName) values (3, 'A-01')");
  }

  TempDir dir_;
  std::unique_ptr<Connection> db_;
};

}  // namespace

TEST_F(LookupsTest, LookupIdMatchesTheWholeTextQuotesIncluded) {
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "O'Neil 供应商"), 5);
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "O'Neil"), 0);
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "' or 1=1 --"), 0);
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "Plain"), 6);  // the first of two
  db_->Execute("update G_Cfg_ProviderList set ClassID=null where ProviderID=5");
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ClassID", "ProviderName", "O'Neil 供应商"), 0);
  EXPECT_THROW(LookupId(*db_, "G_Cfg_ProviderList", "NoSuchColumn", "ProviderName", "x"), Error);
}

TEST_F(LookupsTest, TextsMatchAsTheServerCollationDoesWhileStoredTextsStayUnchanged) {
  db_->Execute("insert into G_Cfg_ProviderList (ProviderID, ProviderName) values (20, ?), (21, 'xY')",
               {std::string("Ａbc 茶 ")});
  struct Case {
    const char* value;
    int id;
  } cases[] = {
      {"Ａbc 茶", 20}, {"ａBC 茶", 20}, {"ａBC 茶   ", 20}, {"Abc 茶", 20}, {" Ａbc 茶", 0},
      {"XY", 21},      {"xy  ", 21},     {"x Y", 0},          {"ｘＹ", 21},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", c.value), c.id) << c.value;
  }
  EXPECT_EQ(db_->Select("select ProviderName from G_Cfg_ProviderList where ProviderID=20").rows[0][0],
            Value(std::string("Ａbc 茶 ")));
}

// Texts a 3.0 server with its default collation (Chinese_PRC_CI_AS) finds equal, and texts it
// tells apart; each pair is looked up both ways, with only the one row in the table.
TEST_F(LookupsTest, PairsMatchExactlyWhenTheServerCollationFindsThemEqual) {
  struct Case {
    const char* stored;
    const char* asked;
    bool match;
  } cases[] = {
      {"T恤 ", "t恤", true},          {"Ｔ恤", "T恤", true},           {"ａｂｃ", "ABC", true},
      {"É", "é", true},               {"淘宝小店 ", "淘宝小店", true}, {"A", "A ", true},
      {"a b", "ab", false},           {"Ωμέγα Жук", "ωΜΈΓΑ жУК", true}, {"Ǉ", "ǉ", false},
      {"ŸŽ", "ÿž", true},             {"É", "E", false},               {"e\u0301", "é", false},
      {"１２３－Ｂ", "123-b", true},  {"カタカナ", "かたかな", true},   {"ｶ", "カ", false},
      {"a　b", "a b", true},          {"a　", "a", false},             {" a", "a", false},
      {"茶", "荼", false},            {"", " ", true},                 {"ß", "ss", false},
      // The edges of the folded runs: A to Z, and ！ to ～ as ! to ~; the signs ￠ to ￦ one by one.
      {"AZ", "az", true},             {"ＡＺ", "az", true},             {"ａｚ", "AZ", true},
      {"@", "`", false},              {"[", "{", false},               {"＠", "｀", false},
      {"［", "｛", false},            {"！～", "!~", true},             {"｟", "\x7f", false},
      {"￠￡￢￣￤￥￦", "¢£¬¯¦¥₩", true}, {"￥", "￤", false},
  };
  for (const auto& c : cases) {
    for (auto [stored, asked] : {std::pair{c.stored, c.asked}, std::pair{c.asked, c.stored}}) {
      db_->Execute("delete from G_Cfg_ShopList");
      db_->Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (7, ?)", {std::string(stored)});
      EXPECT_EQ(LookupId(*db_, "G_Cfg_ShopList", "ShopID", "ShopName", asked), c.match ? 7 : 0)
          << "'" << stored << "' asked as '" << asked << "'";
    }
  }
}

// Lookups see every row written after the first lookup of a column: inserts, updates, deletes,
// the emptying of the table, and not the rows of a write that failed.
TEST_F(LookupsTest, LookupsFollowTheRowsWrittenAfterThem) {
  auto shop = [&](const char* name) { return LookupId(*db_, "G_Cfg_ShopList", "ShopID", "ShopName", name); };
  db_->Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (5, ?)", {std::string("小店")});
  EXPECT_EQ(shop("小店"), 5);
  db_->Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (3, 'Shop'), (4, ?)", {std::string("ｓｈｏｐ ")});
  EXPECT_EQ(shop("SHOP"), 3);  // the first of two, in the order written
  db_->Execute("update G_Cfg_ShopList set ShopName='Other' where ShopID=3");
  EXPECT_EQ(shop("SHOP"), 4);
  EXPECT_EQ(shop("other"), 3);
  db_->Execute("delete from G_Cfg_ShopList where ShopID=4");
  EXPECT_EQ(shop("shop"), 0);
  EXPECT_THROW(db_->ExecuteBatch({{"insert into G_Cfg_ShopList (ShopID, ShopName) values (9, 'Lost')", {}},
                                  {"insert into G_Cfg_ShopList (ShopID, ShopName) values (5, 'Twice')", {}}}),
               Error);
  EXPECT_EQ(shop("lost"), 0);
  EXPECT_EQ(shop("小店"), 5);
  db_->Execute("delete from G_Cfg_ShopList");
  EXPECT_EQ(shop("小店"), 0);
  EXPECT_EQ(shop("other"), 0);
}

// Lookups on several columns compare their texts as the server does, their numbers as numbers.
TEST_F(LookupsTest, LookupsOnSeveralColumnsCompareTheirTextsLikeTheServer) {
  EXPECT_EQ(LookupGoodsSpec(*db_, "ａ1 ", "红 ").specId, 100);
  auto spec = [&](std::int64_t goodsId, const char* name) {
    return FirstMatchingId(*db_, "G_Goods_GoodsSpec", "SpecID", {{"GoodsID", goodsId}, {"SpecName", name}});
  };
  EXPECT_EQ(spec(11, "红  "), 110);
  EXPECT_EQ(spec(12, "红"), 0);
}

TEST_F(LookupsTest, LookupGoodsSpecFindsSpecsOnlyForMultiSpecGoods) {
  struct Case {
    const char* goodsNo;
    const char* specName;
    int goodsId, specId;
  } cases[] = {{"A1", "红", 10, 100}, {"A1", "蓝", 10, 0}, {"B'2", "红", 11, 0}, {"C3", "红", 0, 0}};
  for (const auto& c : cases) {
    GoodsSpecIds ids = LookupGoodsSpec(*db_, c.goodsNo, c.specName);
    EXPECT_EQ(ids.goodsId, c.goodsId) << c.goodsNo;
    EXPECT_EQ(ids.specId, c.specId) << c.goodsNo << " " << c.specName;
  }
  auto before = db_->StatementsSent();
  LookupGoodsSpec(*db_, "C3", "红");
  EXPECT_EQ(db_->StatementsSent(), before + 1);  // no second query for unknown goods
}

TEST_F(LookupsTest, LookupPositionIdAsksOnlyForANonEmptyName) {
  EXPECT_EQ(LookupPositionId(*db_, "A-01"), 3);
  EXPECT_EQ(LookupPositionId(*db_, "B-01"), 0);
  auto before = db_->StatementsSent();
  EXPECT_EQ(LookupPositionId(*db_, ""), 0);
  EXPECT_EQ(db_->StatementsSent(), before);
}

TEST_F(LookupsTest, DefaultWarehouseIdAsksUntilOneIsCached) {
  FakeStepFrame frame;
  UpgradeContext context{*db_, *db_, frame};
  EXPECT_EQ(DefaultWarehouseId(context), 0);
  auto before = db_->StatementsSent();
  EXPECT_EQ(DefaultWarehouseId(context), 0);
  EXPECT_EQ(db_->StatementsSent(), before + 1);  // an empty table is asked again

  db_->Execute("insert into G_Cfg_WareHouseList (WarehouseID, WarehouseName) values (42, ?)", {std::string("主仓库")});
  EXPECT_EQ(DefaultWarehouseId(context), 42);
  db_->Execute("delete from G_Cfg_WareHouseList");
  before = db_->StatementsSent();
  EXPECT_EQ(DefaultWarehouseId(context), 42);
  EXPECT_EQ(db_->StatementsSent(), before);
}

TEST_F(LookupsTest, AllocateSysIdHandsOutNewIdsAboveThoseInTheColumn) {
  std::set<int> ids;
  for (int i = 0; i < 5; ++i) ids.insert(AllocateSysId(*db_, "G_Cfg_ProviderList", "ProviderID"));
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_GT(*ids.begin(), 7);

  db_->Execute("insert into G_Cfg_ProviderList (ProviderID, ProviderName) values (1000, 'High')");
  EXPECT_EQ(AllocateSysId(*db_, "G_Cfg_ProviderList", "ProviderID"), 1001);
  db_->Execute("delete from G_Cfg_ProviderList");
  EXPECT_EQ(AllocateSysId(*db_, "g_cfg_providerlist", "providerid"), 1002);  // never handed out twice
  EXPECT_EQ(AllocateSysId(*db_, "G_Trade_TradeList", "TradeID"), 1);

  EXPECT_THROW(AllocateSysId(*db_, "NoSuchTable", "ID"), Error);
  EXPECT_THROW(AllocateSysId(*db_, "G_Cfg_ProviderList", "ProviderID]; drop table x; --"), Error);
}

// The 3.0 id columns hold 32-bit numbers; an id found beyond that range is an error naming
// the table, the column and the id, not a number cut to its low bits.
TEST_F(LookupsTest, AnIdBeyondThe32BitRangeIsNamedNotCut) {
  struct Case {
    std::int64_t id;
    bool fits;
  } cases[] = {{2147483647, true}, {2147483648, false}, {-2147483648LL, true}, {-2147483649LL, false}};
  for (const auto& c : cases) {
    db_->Execute("delete from G_Cfg_PositionsList");
    db_->Execute("insert into G_Cfg_PositionsList (PositionsID, PositionsName) values (?, 'B-02')", {c.id});
    if (c.fits) {
      EXPECT_EQ(LookupPositionId(*db_, "B-02"), c.id);
      continue;
    }
    try {
      LookupPositionId(*db_, "B-02");
      ADD_FAILURE() << c.id << " was taken";
    } catch (const FieldError& e) {
      EXPECT_EQ(e.table, "G_Cfg_PositionsList");
      EXPECT_EQ(e.column, "PositionsID");
      EXPECT_EQ(e.value, std::to_string(c.id));
    }
  }
}

namespace {

// The same rows in a database held for a run, as the upgrade holds its target: on the
// embedded target the lookups are then answered from the rows it keeps of the tables.
class HeldLookupsTest : public LookupsTest {
 protected:
  HeldLookupsTest() { db_->HoldForRun(); }

  int Shop(const char* name) { return LookupId(*db_, "G_Cfg_ShopList", "ShopID", "ShopName", name); }
  int Spec(std::int64_t goodsId, const char* name) {
    return FirstMatchingId(*db_, "G_Goods_GoodsSpec", "SpecID", {{"GoodsID", goodsId}, {"SpecName", name}});
  }
};

}  // namespace

// Each write, then what the lookups find after it: rows inserted, a found id changed, a key
// changed, rows deleted, a batch rolled back, a goods item made single-spec.
TEST_F(HeldLookupsTest, LookupsFollowEveryWriteOfTheRun) {
  struct Case {
    const char* write;
    std::vector<Value> values;
    int shopFirst, shopSecond, spec, red, goodsSpecId;
  } cases[] = {
      {"insert into G_Cfg_ShopList (ShopID, ShopName) values (5, ?), (3, 'Shop'), (4, ?)",
       {std::string("小店"), std::string("ｓｈｏｐ ")}, 3, 5, 100, 0, 100},
      {"update G_Cfg_ShopList set ShopID=8 where ShopID=3", {}, 8, 5, 100, 0, 100},
      {"update G_Cfg_ShopList set ShopName='x' where ShopID=8", {}, 4, 5, 100, 0, 100},
      {"update G_Goods_GoodsSpec set SpecID=101, SpecName=? where SpecID=100", {std::string("红 ")}, 4, 5, 101, 0, 101},
      {"delete from G_Cfg_ShopList where ShopID=4", {}, 0, 5, 101, 0, 101},
      {"insert into G_Goods_GoodsSpec (GoodsID, SpecID, SpecName) values (10, 99, ?)", {std::string("ＲＥＤ")}, 0, 5, 101,
       99, 101},
      {"update G_Goods_GoodsList set bMultiSpec=0 where GoodsID=10", {}, 0, 5, 101, 99, 0},
      {"delete from G_Goods_GoodsSpec where SpecID=99", {}, 0, 5, 101, 0, 0},
      {"delete from G_Cfg_ShopList", {}, 0, 0, 101, 0, 0},
  };
  EXPECT_EQ(Shop("shop"), 0);  // read now, then kept in step
  EXPECT_EQ(Spec(10, "红"), 100);
  EXPECT_EQ(LookupGoodsSpec(*db_, "A1", "红").specId, 100);
  for (const auto& c : cases) {
    db_->Execute(c.write, c.values);
    EXPECT_EQ(Shop("SHOP"), c.shopFirst) << c.write;
    EXPECT_EQ(Shop("小店  "), c.shopSecond) << c.write;
    EXPECT_EQ(Spec(10, "红"), c.spec) << c.write;
    EXPECT_EQ(Spec(10, "red"), c.red) << c.write;
    EXPECT_EQ(LookupGoodsSpec(*db_, "A1", "红").specId, c.goodsSpecId) << c.write;
  }
}

TEST_F(HeldLookupsTest, ARolledBackBatchLeavesNoRowToFind) {
  EXPECT_EQ(Shop("lost"), 0);
  EXPECT_THROW(db_->ExecuteBatch({{"insert into G_Cfg_ShopList (ShopID, ShopName) values (9, 'Lost')", {}},
                                  {"insert into G_Cfg_ShopList (ShopID, ShopName) values (9, 'Twice')", {}}}),
               Error);
  EXPECT_EQ(Shop("lost"), 0);
  // SpecID is the key; a target that sends rows in arrays refuses the row when it sends it
  EXPECT_THROW(
      {
        db_->Execute("insert into G_Goods_GoodsSpec (GoodsID, SpecID, SpecName) values (11, 110, ?)", {std::string("蓝")});
        db_->CommitWrites();
      },
      Error);
  EXPECT_EQ(Spec(11, "蓝"), 0);
  EXPECT_EQ(Spec(11, "红"), 110);
}

// Rows the run inserts as the steps do (through a query) are found at once without asking
// the database; a row leaving a compared column to the table's default, and an insert the
// database refuses, are found as the database holds them.
TEST_F(HeldLookupsTest, RowsTheRunInsertsAreFoundAtOnce) {
  auto insertShop = [&](std::optional<int> name, std::int64_t id) {
    Query shop(*db_);
    shop.SetSql("select top 0 * from G_Cfg_ShopList");
    shop.Open();
    shop.Append();
    shop.FieldByName("ShopID").SetAsInteger(id);
    if (name) shop.FieldByName("ShopName").SetAsString("店" + std::to_string(*name));
    shop.Post();
  };
  auto unnamed = [&] { return FirstMatchingId(*db_, "G_Cfg_ShopList", "ShopID", {{"ShopName", std::string()}}); };
  EXPECT_EQ(Shop("店1"), 0);  // read now, then kept in step
  EXPECT_EQ(unnamed(), 0);
  for (int i = 1; i <= 3; ++i) insertShop(i % 2, 20 + i);
  auto before = db_->StatementsSent();
  EXPECT_EQ(Shop("店1 "), 21);  // the first of two
  EXPECT_EQ(Shop("店0"), 22);
  EXPECT_EQ(Shop("店2"), 0);
  EXPECT_EQ(db_->StatementsSent(), before);
  insertShop(std::nullopt, 30);
  EXPECT_EQ(unnamed(), 30);
  EXPECT_THROW(
      {
        insertShop(2, 30);  // the id is taken: refused at once, or once a row array is sent
        db_->CommitWrites();
      },
      Error);
  EXPECT_EQ(Shop("店2"), 0);
  EXPECT_EQ(Shop("店1"), 21);
}

// Found or not, a lookup of a table already read asks the database nothing; what
// the cache cannot answer (a name it does not know) still goes to the database.
TEST_F(HeldLookupsTest, LookupsOfATableReadOnceAskTheDatabaseNothing) {
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "Plain"), 6);  // the first of two
  EXPECT_EQ(LookupGoodsSpec(*db_, "A1", "红").specId, 100);
  auto before = db_->StatementsSent();
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "O'Neil 供应商 "), 5);
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "ProviderName", "Nobody"), 0);
  EXPECT_EQ(LookupGoodsSpec(*db_, "a1", "蓝").goodsId, 10);
  EXPECT_EQ(LookupGoodsSpec(*db_, "C3", "红").goodsId, 0);
  EXPECT_EQ(db_->StatementsSent(), before);
  db_->Execute("update G_Cfg_ProviderList set ClassID=null where ProviderID=5");
  EXPECT_EQ(LookupId(*db_, "G_Cfg_ProviderList", "ClassID", "ProviderName", "O'Neil 供应商"), 0);
  EXPECT_THROW(LookupId(*db_, "G_Cfg_ProviderList", "NoSuchColumn", "ProviderName", "x"), Error);
  EXPECT_THROW(LookupId(*db_, "G_Cfg_ProviderList", "ProviderID", "NoSuchColumn", "x"), Error);
}

// Thousands of keys, most of them deleted again, some written twice: the held rows grow past
// their first table and still answer each name with its lowest row, and nothing for a name
// whose rows are all gone.
TEST_F(HeldLookupsTest, ManyKeysComeAndGoAndTheFirstRowStillAnswers) {
  EXPECT_EQ(Shop("s0"), 0);  // read now, then kept in step
  constexpr int kShops = 5000;
  for (int i = 0; i < kShops; ++i) {
    db_->Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (?, ?)",
                 {std::int64_t{i + 1}, "s" + std::to_string(i % 4000)});
  }
  db_->Execute("delete from G_Cfg_ShopList where ShopID % 3 = 0");
  for (int name = 0; name < 4000; name += 7) {
    int first = name + 1, second = name + 4001;
    int expected = first % 3 ? first : second <= kShops && second % 3 ? second : 0;
    EXPECT_EQ(Shop(("S" + std::to_string(name)).c_str()), expected) << name;
  }
  db_->Execute("insert into G_Cfg_ShopList (ShopID, ShopName) values (9000, 's1')");
  EXPECT_EQ(Shop("s1"), 2) << "a later row does not come first";
  db_->Execute("delete from G_Cfg_ShopList where ShopID = 2");
  EXPECT_EQ(Shop("s1"), 9000);
}
