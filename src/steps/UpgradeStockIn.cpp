/*
 * Copies stock-in bills and their lines by describing how each target column is filled and handing
 * both descriptions to CopyStockBills. The bill mapping and the line mapping are built around the
 * same StockBillIds, which also goes to CopyStockBills, so all three must be given one object.
 */
#include <string>

#include "steps/StockBills.h"
#include "steps/Steps.h"

// Task 8: stock-in bills with their lines; a bill names its provider, a line its position.
namespace zv {

void UpgradeStockIn(UpgradeContext& context) {
  StockBillIds ids;
  // Date fills both regDate and CHKTime, and the fixed columns get the same value in every bill.
  const Mapping bill{
      Held("StockINID", ids.billId),
      From("BillID", "BillID"),
      Computed("ProviderID", Mode::Integer,
               [&](Query& s) {
                 // The source bill carries the provider's name while the target column takes an
                 // id, hence the lookup by ProviderName.
                 std::string provider = s.FieldByName("Provider").AsString();
                 return std::int64_t{LookupId(context, "G_Cfg_ProviderList", "ProviderID", "ProviderName", provider)};
               }),
      DefaultWarehouse("WareHouseID", context),
      Fixed("PriceSpec", std::string()),
      Fixed("PriceDis", std::int64_t{1}, Mode::Integer),
      From("regDate", "Date"),
      Fixed("regOperator", std::string("2.1个人版升级")),
      From("GoodsTotal", "Value", Mode::Currency, Mode::Currency),
      Fixed("OtherFee", Money{}, Mode::Currency),
      Fixed("FlagID", std::int64_t{0}, Mode::Integer),
      From("Remark", "Remark"),
      Fixed("LogisticID", std::int64_t{0}, Mode::Integer),
      Fixed("LogisticFee", Money{}, Mode::Currency),
      Fixed("LogisticNO", std::string()),
      BillStatus("curStatus", "curStatus"),
      From("theCause", "Reason"),
      From("CHKTime", "Date"),
      Fixed("bChgCost", true, Mode::Boolean),
  };
  // Not const, because stock-in adds a column to the shared line columns.
  Mapping line = BillLineColumns(ids);
  // The text in the line's Reserved2 is turned into an id through the target database, not the
  // source.
  line.push_back(Computed("PositionsID", Mode::Integer, [&](Query& s) {
    return std::int64_t{LookupPositionId(context.target, s.FieldByName("Reserved2").AsString())};
  }));
  CopyStockBills(context,
                 {"kx_StockIN", "kx_StockIN_Detail", "G_Stock_StockIN", "G_Stock_StockINDetail", "StockINID",
                  {"入库单号", "BillID"}},
                 ids, bill, line);
}

}  // namespace zv
