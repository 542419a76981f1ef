#pragma once

#include <string_view>

#include "steps/StepKit.h"
#include "toolkit/Lookups.h"

// What stock-in and stock-out bills share: each bill gets a new id and its row, then its
// lines follow, each with the goods and spec its goods number and spec name find. The
// columns of the rows are each routine's own.
namespace zv {

// The tables and id column of one kind of bill.
struct StockBillTables {
  const char* bills;        // 2.3 bills, e.g. "kx_StockIN"
  const char* lines;        // 2.3 lines, linked to their bill by ID
  const char* targetBills;  // 3.0 bills
  const char* targetLines;  // 3.0 lines, linked to their bill's id by BillID
  const char* idField;      // the 3.0 bill's id column
  RecordKey billKey;        // how the user finds a bill in 2.3
};

// What the mappings of a bill and its lines read while they are written.
struct StockBillIds {
  int billId = 0;
  GoodsSpecIds goods;  // of the line being written
};

// Copies every bill with its lines; `bill` and `line` read `ids`, which this fills.
void CopyStockBills(UpgradeContext& context, const StockBillTables& tables, StockBillIds& ids, const Mapping& bill,
                    const Mapping& line);

// The columns every 3.0 bill line has: its bill, goods and spec, unit, count, price, remark.
Mapping BillLineColumns(const StockBillIds& ids);

// The 3.0 status code of the bill's status column: "待审核" 0, "被取消" 2, every other text 1,
// compared whole and exactly.
ColumnMap BillStatus(const char* target, const char* column);

// The default warehouse of the run, which every bill is booked to.
ColumnMap DefaultWarehouse(const char* target, UpgradeContext& context);

}  // namespace zv
