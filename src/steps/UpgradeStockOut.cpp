/*
 * Copies stock-out bills and their lines through CopyStockBills, with one StockBillIds shared by
 * the bill mapping, the line mapping and the copy itself.
 */
#include <string>

#include "steps/StockBills.h"
#include "steps/Steps.h"

// Task 9: stock-out bills with their lines; unlike stock-in, no provider and no positions.
namespace zv {

void UpgradeStockOut(UpgradeContext& context) {
  StockBillIds ids;
  // GoodsTotal is a fixed zero here, where stock-in reads it from Value, and the status comes from
  // Status rather than curStatus.
  const Mapping bill{
      Held("StockOutID", ids.billId),
      From("BillID", "BillID"),
      DefaultWarehouse("WareHouseID", context),
      From("sDate", "Date"),
      Fixed("Operator", std::string("2.3个人版升级")),
      Fixed("GoodsTotal", Money{}, Mode::Currency),
      Fixed("OtherFee", Money{}, Mode::Currency),
      Fixed("FlagID", std::int64_t{0}, Mode::Integer),
      From("Remark", "Remark"),
      From("CHKTime", "Date"),
      BillStatus("curStatus", "Status"),
      From("theCause", "Reason"),
  };
  CopyStockBills(context,
                 {"kx_StockOut", "kx_StockOut_Detail", "G_Stock_StockOut", "G_Stock_StockOutDetail", "StockOutID",
                  {"出库单号", "BillID"}},
                 ids, bill, BillLineColumns(ids));
}

}  // namespace zv
