/*
 * Copies bills and their lines from two source tables into two target tables. For each bill,
 * CopyStockBills puts a new id into ids, appends the bill row, then selects the bill's lines and
 * appends them under that id. The mappings see these values through references, so they must be
 * built from the same ids object that is passed in, and it must outlive them.
 */
#include "steps/StockBills.h"

#include <string>

namespace zv {

void CopyStockBills(UpgradeContext& context, const StockBillTables& tables, StockBillIds& ids, const Mapping& bill,
                    const Mapping& line) {
  Query source(context.source), target(context.target), lines(context.source);
  const std::string linesOfBill = std::string("select * from ") + tables.lines + " where ID=?";
  ForEachRecord(
      context, source, std::string("升级：") + tables.bills, std::string("select * from ") + tables.bills,
      [&] {
        ShowRecordDone(context);
        ids.billId = AllocateSysId(context, tables.targetBills, tables.idField);
        AppendRow(target, tables.targetBills, bill, source);
        // The lines are found by the bill's 2.3 ID, while the rows written for them carry the new
        // billId.
        lines.SetSql(linesOfBill, {source.FieldByName("ID").AsString()});
        for (lines.Open(); !lines.Eof(); lines.Next()) {
          // Set before AppendRow, as the line mapping reads ids.goods while writing; later, the
          // row would get the previous line's goods.
          ids.goods = LookupGoodsSpec(context, lines.FieldByName("GoodsNO").AsString(),
                                      lines.FieldByName("Spec").AsString());
          AppendRow(target, tables.targetLines, line, lines);
        }
      },
      tables.billKey);
}

Mapping BillLineColumns(const StockBillIds& ids) {
  return {
      Held("BillID", ids.billId),
      Held("GoodsID", ids.goods.goodsId),
      Held("SpecID", ids.goods.specId),
      From("Unit", "Unit"),
      From("GoodsCount", "Count", Mode::Currency, Mode::Currency),
      From("Price", "Price", Mode::Currency, Mode::Currency),
      From("Remark", "Remark"),
  };
}

ColumnMap BillStatus(const char* target, const char* column) {
  // Only the pointer is captured, so the column name must live as long as the mapping, as a string
  // literal does.
  return Computed(target, Mode::Integer, [column](Query& source) {
    std::string status = source.FieldByName(column).AsString();
    return std::int64_t{status == "待审核" ? 0 : status == "被取消" ? 2 : 1};
  });
}

ColumnMap DefaultWarehouse(const char* target, UpgradeContext& context) {
  return Computed(target, Mode::Integer, [&context](Query&) { return std::int64_t{DefaultWarehouseId(context)}; });
}

}  // namespace zv
