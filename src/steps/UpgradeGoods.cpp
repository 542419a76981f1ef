/*
 * Fills the G_Goods_ and G_Stock_ tables from the kx_ goods tables. The copying sections build
 * their column mappings once, over local variables; for each source record they refill those
 * variables and then append rows, so a value has to be set before the AppendRow that reads it.
 * GoodsSection writes several rows per record under one new GoodsID, and KitsSection walks a
 * second query for each kit's lines. Later sections rely on rows the earlier ones wrote, so their
 * order matters.
 */
#include <string>

#include "steps/GoodsClasses.h"
#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 4: goods classes, goods with the rows 3.0 keeps beside each of them, the
// negative-stock switch and goods kits, on one source and one target query.
namespace zv {
namespace {

ColumnMap Int(const char* column, std::int64_t value) { return Fixed(column, value, Mode::Integer); }
ColumnMap No(const char* column) { return Fixed(column, false, Mode::Boolean); }
ColumnMap Empty(const char* column) { return Fixed(column, std::string()); }
// The clock is read inside the lambda, so each row gets its own time; a Fixed value would freeze
// the moment the mapping was built.
ColumnMap Now(const char* column) {
  return Computed(column, Mode::DateTime, [](Query&) { return DateTime::Now(); });
}

// A source text column converted as a number (through a double) and written as money.
ColumnMap NumberFrom(const char* target, const char* column, const std::string& text) {
  // Holds text by reference and column as a bare pointer: the string must outlive the mapping and
  // be refilled before each row. A temporary passed as text would dangle by the time a row is
  // appended.
  return Computed(target, Mode::Currency, [column, &text](Query& s) { return NumberOf(s, column, text); });
}

// Lower levels come first in the select, so a parent's row is already in the target when
// LookupParentClassId searches there for a child's FatherID. The old Code is kept in ClassID2,
// beside the newly allocated ClassID.
void GoodsClassesSection(StepQueries& q) {
  int id = 0;
  std::string level, father;
  const Mapping mapping{
      Held("ClassID", id),
      From("ClassName", "Name"),
      Computed("FatherID", Mode::Integer,
               [&](Query& s) {
                 return std::int64_t{LookupParentClassId(q.context.target, IntegerOf(s, "Level", level), father)};
               }),
      Computed("ClassLevel", Mode::Integer, [&](Query& s) { return IntegerOf(s, "Level", level); }),
      From("OrderPos", "OrderPos", Mode::Integer, Mode::Integer),
      From("ClassID2", "Code"),
  };
  ForEachRecord(
      q.context, q.source, "升级：kx_GoodsClass", "select * from kx_GoodsClass order by [Level],OrderPos",
      [&] {
        level = Text(q.source, "Level");
        father = Text(q.source, "Father");
        id = AllocateSysId(q.context, "G_Goods_GoodsClass", "ClassID");
        ShowRecordDone(q.context);
        AppendRow(q.target, "G_Goods_GoodsClass", mapping, q.source);
      },
      {"分类编码", "Code"});
}

// The texts of a goods record read before its rows are written, and the ids found for them.
struct GoodsRecord {
  std::string goodsNo, classPath, priceAver, stockPlace, status, stock, provider, priceCost, providerGoodsNo,
      stocksWarning;
  int goodsId = 0;
  int classId = 0;
  int providerId = 0;

  // Overwrites all ten texts, so nothing of the previous record lingers. The three ids are left
  // alone; GoodsSection sets them after this call, two of them from texts read here.
  void Read(Query& source) {
    goodsNo = Text(source, "GoodsNO");
    classPath = Text(source, "Class");
    priceAver = Text(source, "Price_aver");
    stockPlace = Text(source, "Stock_Place");
    status = Text(source, "Status");
    stock = Text(source, "Stock");
    provider = Text(source, "Provider");
    priceCost = Text(source, "Price_cost");
    providerGoodsNo = Text(source, "ProviderGoodsNO");
    stocksWarning = Text(source, "Stocks_warning");
    // AlarmCount is converted from this text, so an empty one becomes a plain zero first. The
    // other texts get no such default.
    if (stocksWarning.empty()) stocksWarning = "0";
  }
};

// The record flag a goods status names; 0 for an empty status without asking.
int LookupFlagId(UpgradeContext& context, const std::string& name) {
  if (name.empty()) return 0;
  return LookupId(context, "G_Cfg_RecordFlag", "FlagID", "FlagName", name);
}

Mapping GoodsListMapping(UpgradeContext& context, const GoodsRecord& g) {
  return {
      Held("GoodsID", g.goodsId),
      From("GoodsNO", "GoodsNO"),
      Held("ClassID", g.classId),
      From("GoodsName", "Name"),
      Empty("GoodsName2"),
      From("GoodsSpec", "Spec"),
      From("Unit", "Unit"),
      From("Price_Cost", "Price_cost"),
      From("Price_Detail", "Price_detail"),
      From("Price_Wholesale", "Price_wholesale"),
      From("Price_Member", "Price_member"),
      From("Price1", "Price1", Mode::Currency, Mode::Currency),
      From("Price2", "Price2", Mode::Currency, Mode::Currency),
      From("Price3", "Price3", Mode::Currency, Mode::Currency),
      From("BonusPoints", "nScore"),
      Computed("CommisionPara", Mode::Currency, [](Query& s) { return CurrencyOf(s, "nDedute", Text(s, "nDedute")); }),
      Int("CommisionType", 0),
      From("BarCode", "barCode"),
      Empty("Brand"),
      From("Origin", "producingArea"),
      From("Weight", "weight", Mode::Currency, Mode::Currency),
      From("PyCode", "pyCode"),
      No("bStorage"),
      No("bGift"),
      No("bNegativeStock"),
      No("bBlockUp"),
      From("TradeName1", "Trade_name"),
      From("TradeName2", "Trade_name2"),
      From("TradeName3", "Trade_name3"),
      Empty("Reserved1"),
      Empty("Reserved2"),
      Empty("Reserved3"),
      Empty("Reserved4"),
      From("Remark", "Remark"),
      Computed("FlagID", Mode::Integer, [&](Query&) { return std::int64_t{LookupFlagId(context, g.status)}; }),
      Int("OrderPos", 0),
      No("bMultiUnit"),
      No("bPricePurchaseRefresh"),
      From("bAgent", "bOutSnd", Mode::Boolean, Mode::Boolean),
      No("bPreSell"),
      Now("NewTime"),
      No("bPackage"),
      No("bFixCost"),
      From("FixCostPrice", "Price_aver"),
  };
}

// The rows 3.0 keeps beside each goods item, in the order they are written.
struct GoodsMappings {
  // All six have the same type and MakeGoodsMappings fills them by position, so a new order here
  // must be matched there: the compiler would accept swapped mappings.
  Mapping goodsList, priceCost, goodsSpec, stockSpec, chgLog, provider;
};

// WarehouseID refers to the cached id inside context, so a row takes the value found there when it
// is appended. Stock feeds both the stock row and the change log: a source Stock of 12 is written
// as Stock 12 and InCount 12.
GoodsMappings MakeGoodsMappings(UpgradeContext& context, const GoodsRecord& g) {
  return {
      GoodsListMapping(context, g),
      {
          Held("WarehouseID", context.cachedWarehouseId),
          Held("GoodsID", g.goodsId),
          NumberFrom("PriceCost", "Price_aver", g.priceAver),
      },
      {Held("GoodsID", g.goodsId)},
      {
          Held("WarehouseID", context.cachedWarehouseId),
          Held("GoodsID", g.goodsId),
          Int("SpecID", 0),
          NumberFrom("Stock", "Stock", g.stock),
          Computed("PositionsID", Mode::Integer,
                   [&](Query&) { return std::int64_t{LookupPositionId(context.target, g.stockPlace)}; }),
          NumberFrom("AlarmCount", "Stocks_warning", g.stocksWarning),
          Int("AlarmType", 0),
      },
      {
          Now("chgTime"),
          NumberFrom("InCount", "Stock", g.stock),
          Held("WarehouseID", context.cachedWarehouseId),
          Held("GoodsID", g.goodsId),
          NumberFrom("Price", "Price_aver", g.priceAver),
          Fixed("Summary", std::string("从2.3版本升级")),
      },
      {
          Held("GoodsID", g.goodsId),
          Held("ProviderID", g.providerId),
          NumberFrom("Price", "Price_cost", g.priceCost),
          From("GoodsNO", "ProviderGoodsNO"),
      },
  };
}

// The texts and the id go as values: the statement stays ASCII, which every driver carries
// unchanged, and one prepared text serves every goods record.
void InsertEditLog(Query& target, int goodsId) {
  target.Close();
  // Four columns but three parameters: getdate() fills OperatorTime from the database's clock, so
  // the values bind to Operator, Summary and GoodsID in that order.
  target.SetSql("insert into G_Goods_EditLog(Operator,OperatorTime,Summary,GoodsID) values(?,getdate(),?,?)",
                {std::string("系统升级"), std::string("2.3版本升级建立"), std::int64_t{goodsId}});
  target.ExecSQL();
}

void GoodsSection(StepQueries& q) {
  GoodsRecord g;
  UpgradeContext& context = q.context;
  // Built once from the still empty g; the loop changes g in place and the mappings pick up the
  // new values.
  GoodsMappings rows = MakeGoodsMappings(context, g);
  ForEachRecord(
      context, q.source, "升级：kx_Goods", "select * from kx_Goods",
      [&] {
        g.Read(q.source);
        g.goodsId = AllocateSysId(context, "G_Goods_GoodsList", "GoodsID");
        g.classId = ResolveClassPath(context, g.classPath);
        g.providerId = LookupId(context, "G_Cfg_ProviderList", "ProviderID", "ProviderName", g.provider);
        ShowRecordDone(context);
        AppendRow(q.target, "G_Goods_GoodsList", rows.goodsList, q.source);
        InsertEditLog(q.target, g.goodsId);
        AppendRow(q.target, "G_Goods_PriceCost", rows.priceCost, q.source);
        AppendRow(q.target, "G_Goods_GoodsSpec", rows.goodsSpec, q.source);
        DefaultWarehouseId(context);  // refreshes the cached id the stock rows name
        AppendRow(q.target, "G_Stock_Spec", rows.stockSpec, q.source);
        AppendRow(q.target, "G_Stock_ChgLog", rows.chgLog, q.source);
        // A goods item whose provider name yields no positive id gets no provider row.
        if (g.providerId > 0) AppendRow(q.target, "G_Goods_Provider", rows.provider, q.source);
      },
      {"货品编号", "GoodsNO"});
}

// The source has a single switch in kx_baseInfo, while the target keeps one per goods item, hence
// the update without a where clause. It touches every row of G_Goods_GoodsList and must follow
// GoodsSection, whose inserts write false.
void NegativeStockSection(StepQueries& q) {
  q.source.Close();
  q.source.SetSql("select negativeStock from kx_baseInfo");
  q.source.Open();
  // IsEmpty is tested first so that the field is not read when there is no record.
  if (q.source.IsEmpty() || !q.source.FieldByName("negativeStock").AsBoolean()) return;
  q.target.Close();
  q.target.SetSql("update G_Goods_GoodsList set bNegativeStock=1");
  q.target.ExecSQL();
}

void KitsSection(StepQueries& q) {
  int kitId = 0;
  GoodsSpecIds member;
  const Mapping kit{
      Held("GoodsID", kitId),
      From("GoodsNO", "GoodsNO"),
      From("GoodsName", "Name"),
      From("Price_Detail", "Price_detail", Mode::Currency, Mode::Currency),
      From("Price_Wholesale", "Price_wholesale", Mode::Currency, Mode::Currency),
      From("Price1", "price1", Mode::Currency, Mode::Currency),
      From("Price2", "price2", Mode::Currency, Mode::Currency),
      From("Price3", "price3", Mode::Currency, Mode::Currency),
      From("Price_Member", "Price_member", Mode::Currency, Mode::Currency),
      From("TradeName1", "TradeName"),
      From("TradeName2", "Trade_name2"),
      From("TradeName3", "Trade_name3"),
      From("Remark", "Remark"),
  };
  // Appended from the lines query, so Price, Count and Unit come from kx_GoodsFit_Detail, not from
  // the kit's own record.
  const Mapping line{
      Held("FitGoodsID", kitId),
      Held("GoodsID", member.goodsId),
      Held("SpecID", member.specId),
      From("Price", "Price", Mode::Currency, Mode::Currency),
      From("GoodsCount", "Count", Mode::Currency, Mode::Currency),
      From("Unit", "Unit"),
  };
  // A query of its own, because q.source is still walking over the kits while their lines are
  // read.
  Query lines(q.context.source);
  ForEachRecord(
      q.context, q.source, "升级：kx_GoodsFit", "select * from kx_GoodsFit",
      [&] {
        ShowRecordDone(q.context);
        std::string id = Text(q.source, "ID");
        kitId = AllocateSysId(q.context, "G_Goods_GoodsListFit", "GoodsID");
        AppendRow(q.target, "G_Goods_GoodsListFit", kit, q.source);
        lines.SetSql("select * from kx_GoodsFit_Detail where ID=?", {id});
        for (lines.Open(); !lines.Eof(); lines.Next()) {
          member = LookupGoodsSpec(q.context, Text(lines, "GoodsNO"), Text(lines, "Spec"));
          AppendRow(q.target, "G_Goods_GoodsListFitDetail", line, lines);
        }
      },
      {"组合编号", "GoodsNO"});
}

}  // namespace

// Classes go before goods, which resolve their class path to a ClassID, and goods before kits,
// whose lines look up goods by number and spec.
void UpgradeGoods(UpgradeContext& context) {
  StepQueries q(context);
  GoodsClassesSection(q);
  GoodsSection(q);
  NegativeStockSection(q);
  KitsSection(q);
}

}  // namespace zv
