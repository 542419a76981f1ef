#include <string>

#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 7: the orders as the online shops sent them, with their goods lines, linked to the
// upgraded orders by trade number.
namespace zv {
namespace {

// Orders still unpaid, at post status 4 or fetched before 2011 stay behind; a NULL in any of
// the three columns keeps an order out as well.
constexpr const char* kSelectPlatformOrders =
    "select * from es_TradeLog where PostStatus<>4 and TradeStatus<>'等待卖家付款' and TradeGetTime>#2011-01-01#";

struct PlatformOrder {
  int billId = 0;
  int shopId = 0;
  int tradeId = 0;  // the upgraded order of the same trade number
  int curStatus = 0;
  int synStatus = 0;
  std::string orderId;  // the key of its goods lines
};

// How far 3.0 has handled the order, from how far 2.3 fetched and posted it.
int ProcessingStatus(std::int64_t getStatus, std::int64_t postStatus) {
  if (getStatus == 5) return 3;
  if (getStatus == 4) return postStatus > 0 ? 4 : 2;
  return 0;
}

int SynchronisationStatus(std::int64_t postStatus) {
  if (postStatus == 6) return 6;
  if (postStatus == 5) return 2;
  return 0;
}

Mapping PlatformOrderMapping(const PlatformOrder& p) {
  return {
      Held("BillID", p.billId),
      From("TradeNO", "TradeNO"),
      Held("ShopID", p.shopId),
      From("TradeStatus", "TradeStatus"),
      Held("curStatus", p.curStatus),
      From("TradeTime", "TradeTime", Mode::DateTime, Mode::DateTime),
      From("CustomerID", "CustomerID"),
      From("CustomerName", "CustomerName"),
      From("PayID", "PayID"),
      Held("SynStatus", p.synStatus),
      From("Province", "Province"),
      From("City", "City"),
      From("Town", "Town"),
      From("Adr", "Adr"),
      From("Zip", "Zip"),
      From("Phone", "Phone"),
      From("Mobile", "Mobile"),
      From("Email", "Email"),
      Held("TradeID", p.tradeId),
      From("CustomerRemark", "Remark"),
      From("Remark", "TradeFlag"),
      From("PostFee", "PostFee", Mode::Currency, Mode::Currency),
      From("GoodsFee", "GoodsFee", Mode::Currency, Mode::Currency),
      From("TotalMoney", "TotalPrice", Mode::Currency, Mode::Currency),
      From("favourableMoney", "favourableMoney", Mode::Currency, Mode::Currency),
      From("SndStyle", "SndStyle"),
      From("ChargeType", "ChargeType"),
      From("QQ", "QQ"),
      From("PayTime", "PayTime", Mode::DateTime, Mode::DateTime),
      From("GetTime", "GetTime", Mode::DateTime, Mode::DateTime),
  };
}

// A platform goods line as read before its row is written, with the 3.0 goods and spec.
struct PlatformLine {
  std::string goodsNo, goodsName, spec, remark, otherGoods;
  Money price, goodsCount;
  int recNo = 0;
  GoodsSpecIds ids;

  void Read(Query& line) {
    goodsNo = Text(line, "GoodsNO");
    goodsName = Text(line, "GoodsName");
    spec = Text(line, "Spec");
    price = line.FieldByName("Price").AsCurrency();
    goodsCount = line.FieldByName("GoodsCount").AsCurrency();
    remark = Text(line, "Remark");
    otherGoods = Text(line, "OtherGoods");
    recNo = ReadId(line.FieldByName("RecNO"));
  }
};

Mapping PlatformLineMapping(const PlatformOrder& p, const PlatformLine& l) {
  return {
      Held("RecNO", l.recNo),
      Held("BillID", p.billId),
      Held("GoodsID", l.ids.goodsId),
      Held("SpecID", l.ids.specId),
      Held("OtherGoods", l.otherGoods),
      Held("Remark", l.remark),
      Held("GoodsSpec", l.spec),
      Held("GoodsCount", l.goodsCount),
      Held("Price", l.price),
      Held("TradeGoodsName", l.goodsName),
      Held("TradeGoodsSpec", l.spec),
      Held("TradeGoodsNO", l.goodsNo),
  };
}

}  // namespace

void UpgradeOriginalOrders(UpgradeContext& context) {
  Query source(context.source);
  Query target(context.target);
  Query lines(context.source);
  PlatformOrder p;
  PlatformLine l;
  const Mapping order = PlatformOrderMapping(p);
  const Mapping line = PlatformLineMapping(p, l);
  ForEachRecord(
      context, source, "升级：es_TradeLog", kSelectPlatformOrders,
      [&] {
        ShowRecordDone(context);
        p.billId = AllocateSysId(context, "G_API_TradeList", "BillID");
        p.shopId = LookupId(context, "G_Cfg_ShopList", "ShopID", "ShopName", Text(source, "ShopName"));
        std::string tradeUrl = Text(source, "TradeURL");
        p.tradeId = tradeUrl.empty() ? 0 : LookupId(context, "G_Trade_TradeList", "TradeID", "TradeNO", tradeUrl);
        std::int64_t getStatus = source.FieldByName("GetStatus").AsInteger();
        std::int64_t postStatus = source.FieldByName("PostStatus").AsInteger();
        p.orderId = Text(source, "OrderID");
        p.curStatus = ProcessingStatus(getStatus, postStatus);
        p.synStatus = SynchronisationStatus(postStatus);
        AppendRow(target, "G_API_TradeList", order, source);
        lines.SetSql("select * from es_OrderDetail where OrderID=?", {p.orderId});
        for (lines.Open(); !lines.Eof(); lines.Next()) {
          l.Read(lines);
          l.ids = LookupGoodsSpec(context, l.goodsNo, l.spec);
          AppendRow(target, "G_API_TradeGoods", line, lines);
        }
      },
      {"交易编号", "TradeNO"});
}

}  // namespace zv
