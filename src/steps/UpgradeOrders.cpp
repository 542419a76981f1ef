/*
 * Copies each kx_Trade record into G_Trade_TradeList, then its kx_TradeGoods and kx_TradeLog rows
 * under the same new TradeID. One OrderRecord is refilled per order; the three mappings are built
 * once and refer to it, so its fields have to be set before AppendRow or OrderDetails::Copy runs.
 * Order ids are counted up locally from one allocated number, and a last check leaves a notice if
 * the target's own numbering is not past them.
 */
#include <string>
#include <string_view>

#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 6: orders, each followed by its goods lines and its log entries.
namespace zv {
namespace {

// What an order's row and detail rows need beyond its own columns.
struct OrderRecord {
  // Carries over from one order to the next as the running number; the other fields are replaced
  // each time.
  int tradeId = 0;
  int shopId = 0;
  int logisticId = 0;
  int customerId = 0;
  int status = 0;
  int flagId = 0;
  std::string key;  // the 2.3 order id its goods lines and log entries name
};

// The whole text decides: no trimming, no case folding.
int TradeStatusCode(std::string_view status) {
  if (status == "交易取消") return 0;
  if (status == "收款结算" || status == "确认订单") return 2;
  if (status == "收款发货") return 5;
  // Any other text ends here, the empty one included. "收款发货" gives 5, but the same words with a
  // trailing space give 11.
  return 11;
}

// Some source columns fill two targets: TradeTime also becomes ConfirmTime, sndTime both ChkTime
// and SndTime, and weight both GoodsWeight and estimateWeight. bManualCHK is the inverse of
// bNOConfirm, so a true there is written as false. The mapping refers to context and o, which must
// outlive it.
Mapping OrderMapping(UpgradeContext& context, const OrderRecord& o) {
  return {
      Held("TradeID", o.tradeId),
      From("RegTime", "regTime", Mode::DateTime, Mode::DateTime),
      From("TradeTime", "TradeTime", Mode::DateTime, Mode::DateTime),
      Held("TradeStatus", o.status),
      From("TradeNO", "TradeNO"),
      Held("ShopID", o.shopId),
      Computed("TradeType", Mode::String,
               [](Query& s) {
                 // An order without a style is filed as "零售业务"; any other style passes unchanged.
                 std::string style = Text(s, "TradeStyle");
                 return style.empty() ? std::string("零售业务") : style;
               }),
      Held("CustomerID", o.customerId),
      From("SndTo", "SndTo"),
      From("Province", "Province"),
      From("City", "City"),
      From("Town", "Area"),
      From("Adr", "Adr"),
      From("Zip", "Zip"),
      From("Tel", "phone"),
      Fixed("RegOperator", std::string("2.3个人版升级")),
      From("ConfirmTime", "TradeTime", Mode::DateTime, Mode::DateTime),
      From("PrintSndBill", "PrintSndBillCHK", Mode::Integer, Mode::Integer),
      From("PrintExpress", "PrintExpressCHK", Mode::Integer, Mode::Integer),
      From("ChkTime", "sndTime"),
      From("SndTime", "sndTime"),
      From("GoodsWeight", "weight", Mode::Currency, Mode::Currency),
      From("PackagedWeight", "weight2", Mode::Currency, Mode::Currency),
      From("CustomerRemark", "CustomerNeeds"),
      From("Remark", "Remark"),
      Held("LogisticID", o.logisticId),
      From("PackageID", "packaging"),
      From("PostageTotal", "PostFee", Mode::Currency, Mode::Currency),
      From("Postage", "PostFee2", Mode::Currency, Mode::Currency),
      From("PostID", "PostID"),
      Computed("ChargeType", Mode::String,
               [](Query& s) {
                 // Only this exact text is reworded; every other charge type, the empty one
                 // included, is copied as it stands.
                 std::string type = Text(s, "ChargeType");
                 return type == "快递代收" ? std::string("货到付款") : type;
               }),
      From("ChargeID", "RcvID"),
      From("OtherCost", "otherFee", Mode::Currency, Mode::Currency),
      From("GoodsTotal", "Total", Mode::Currency, Mode::Currency),
      Fixed("TaxValue", Money::FromInteger(0), Mode::Currency),
      Fixed("CouponValue", Money::FromInteger(0), Mode::Currency),
      From("FavourableTotal", "favourableMoney", Mode::Currency, Mode::Currency),
      From("AllTotal", "TradeValue", Mode::Currency, Mode::Currency),
      From("RcvTotal", "RcvValue", Mode::Currency, Mode::Currency),
      Fixed("CurrencyRate", Money::FromInteger(1), Mode::Currency),
      From("GoodsCost", "goodsCost", Mode::Currency, Mode::Currency),
      From("PackageCost", "packagingCost", Mode::Currency, Mode::Currency),
      From("TotalProfit", "Profit", Mode::Currency, Mode::Currency),
      From("PriceSpec", "priceSpec"),
      From("PriceDis", "PriceDis", Mode::Currency, Mode::Currency),
      From("GoodsList", "GoodsList"),
      Held("TradeFlagID", o.flagId),
      From("DrawbackValue", "drawbackValue", Mode::Currency, Mode::Currency),
      From("OtherGoods", "actionURL"),
      Computed("WareHouseID", Mode::Integer, [&context](Query&) { return std::int64_t{DefaultWarehouseId(context)}; }),
      From("bStockOut", "bSnd", Mode::Boolean, Mode::Boolean),
      Computed("bManualCHK", Mode::Boolean, [](Query& s) { return !s.FieldByName("bNOConfirm").AsBoolean(); }),
      From("estimateWeight", "weight", Mode::Currency, Mode::Currency),
      From("RMB_Value", "RMB_Value"),
      From("TradeNO2", "sTradeNO"),
  };
}

// A goods line as read before its row is written, with the 3.0 goods and spec it names.
struct GoodsLine {
  std::string goodsNo, goodsName, spec, unit, remark;
  Money price, count, dis, total, profit, countSellback, cost;
  int recNo = 0;
  bool gift = false;
  GoodsSpecIds ids;

  // Refills the line in place, because the goods-line mapping refers to these fields. The caller
  // sets ids afterwards, from goodsNo and spec.
  void Read(Query& line) {
    goodsNo = Text(line, "GoodsNO");
    goodsName = Text(line, "GoodsName");
    spec = Text(line, "Spec");
    unit = Text(line, "Unit");
    price = line.FieldByName("Price").AsCurrency();
    count = line.FieldByName("Count").AsCurrency();
    dis = line.FieldByName("Dis").AsCurrency();
    total = line.FieldByName("Total").AsCurrency();
    profit = line.FieldByName("Profit").AsCurrency();
    countSellback = line.FieldByName("Count_sellback").AsCurrency();
    remark = Text(line, "Remark");
    recNo = ReadId(line.FieldByName("RecNO"));
    gift = line.FieldByName("bGift").AsBoolean();
    // Needs total and profit, so it comes after both. A total of 100 with a profit of 30 gives a
    // cost of 70, and a loss of 20 gives 120; the result is not divided by count.
    cost = Money::FromDouble(total.ToDouble() - profit.ToDouble());
  }
};

// RecNO keeps the source line's number instead of taking a new id. TradeNO, Unit and ShopName are
// read from the kx_TradeGoods row, not from the order.
Mapping GoodsLineMapping(const OrderRecord& o, const GoodsLine& g) {
  return {
      Held("RecNO", g.recNo),
      Held("TradeID", o.tradeId),
      Held("GoodsID", g.ids.goodsId),
      Held("SpecID", g.ids.specId),
      Held("SellCount", g.count),
      Held("SellPrice", g.price),
      Held("SellDis", g.dis),
      Held("bGift", g.gift),
      Held("Remark", g.remark),
      From("OriginalNO", "TradeNO"),
      From("Unit", "Unit"),
      From("ShopName", "ShopName"),
      Held("GoodsCost", g.cost),
      Held("BackCount", g.countSellback),
      Held("TradeName", g.goodsName),
      Held("TradeSpec", g.spec),
      Held("TradeGoodsNO", g.goodsNo),
  };
}

// Time1 is the alias that the log select in OrderDetails::Copy gives to Time; the two must change
// together.
Mapping LogMapping(const OrderRecord& o) {
  return {
      Held("TradeID", o.tradeId),
      From("Operator", "User"),
      From("LogDetail", "Event"),
      From("LogTime", "Time1", Mode::DateTime, Mode::DateTime),
  };
}

// The order's detail rows, found by its 2.3 id and written under its new TradeID.
class OrderDetails {
 public:
  // Keeps references to context, target and order, so all three must outlive the object.
  OrderDetails(UpgradeContext& context, Query& target, const OrderRecord& order)
      : context_(context), target_(target), order_(order), detail_(context.source),
        goodsLineMapping_(GoodsLineMapping(order, line_)), logMapping_(LogMapping(order)) {}
  OrderDetails(const OrderDetails&) = delete;  // the mappings refer to line_

  // Runs once per order, after key and tradeId are set: key selects the old rows, tradeId goes
  // into the new ones. An order without lines or log entries adds no rows.
  void Copy() {
    detail_.SetSql("select * from kx_TradeGoods where TradeID=?", {order_.key});
    for (detail_.Open(); !detail_.Eof(); detail_.Next()) {
      line_.Read(detail_);
      line_.ids = LookupGoodsSpec(context_, line_.goodsNo, line_.spec);
      AppendRow(target_, "G_Trade_GoodsList", goodsLineMapping_, detail_);
    }
    detail_.SetSql("select  Time as Time1,* from kx_TradeLog where TradeID=?", {order_.key});
    for (detail_.Open(); !detail_.Eof(); detail_.Next()) AppendRow(target_, "G_Trade_Log", logMapping_, detail_);
  }

 private:
  UpgradeContext& context_;
  Query& target_;
  const OrderRecord& order_;
  Query detail_;
  // Declared before goodsLineMapping_, which refers to it: members are built in this order and
  // destroyed in reverse.
  GoodsLine line_;
  const Mapping goodsLineMapping_;
  const Mapping logMapping_;
};

// The orders are numbered from one id taken before the first; G_GetSysID must hand out
// ids above the last one written, or 3.0's next order would collide with an upgraded one.
void CheckNextTradeId(UpgradeContext& context, int lastTradeId) {
  // The check draws a real id from the target and so uses one up. With a first id of 500 and three
  // orders, the orders get 501 to 503: 504 passes, while 503 or lower adds the notice. Nothing is
  // renumbered here.
  int next = AllocateSysId(context.target, "G_Trade_TradeList", "TradeID");
  if (next > lastTradeId) return;
  context.notices.push_back("3.0 数据库的 G_GetSysID 给出的下一个订单编号 " + std::to_string(next) +
                            " 不大于升级写入的最大订单编号 " + std::to_string(lastTradeId) +
                            "：请把 G_Trade_TradeList.TradeID 的编号计数调到 " + std::to_string(lastTradeId) +
                            " 以上，否则 3.0 新建的订单会与升级的订单编号相同。");
}

}  // namespace

void UpgradeOrders(UpgradeContext& context) {
  Query source(context.source);
  Query target(context.target);
  OrderRecord o;
  const Mapping order = OrderMapping(context, o);
  OrderDetails details{context, target, o};
  // Only the starting point: the increment comes before the first row, so no order gets this
  // number itself.
  const int firstTradeId = AllocateSysId(context.target, "G_Trade_TradeList", "TradeID");
  o.tradeId = firstTradeId;
  ForEachRecord(
      context, source, "升级：kx_Trade", "select * from kx_Trade",
      [&] {
        ++o.tradeId;
        o.shopId = LookupId(context, "G_Cfg_ShopList", "ShopID", "ShopName", Text(source, "Shop"));
        o.logisticId = LookupId(context, "G_Cfg_LogisticList", "LogisticID", "Name", Text(source, "sndStyle"));
        // The source's CustomerID is matched as text against NickName, not used as an id.
        o.customerId =
            LookupId(context, "G_Customer_CustomerList", "CustomerID", "NickName", Text(source, "CustomerID"));
        o.status = TradeStatusCode(Text(source, "TradeStatus"));
        o.flagId = LookupId(context, "G_Cfg_RecordFlag", "FlagID", "FlagName", Text(source, "flag"));
        o.key = Text(source, "ID");
        ShowRecordDone(context);
        AppendRow(target, "G_Trade_TradeList", order, source);
        details.Copy();
      },
      {"订单编号", "TradeNO"});
  // With no orders nothing was numbered, so the check, and the id it would use up, is skipped.
  if (o.tradeId > firstTradeId) CheckNextTradeId(context, o.tradeId);
}

}  // namespace zv
