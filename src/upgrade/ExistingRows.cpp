#include "upgrade/ExistingRows.h"

#include <initializer_list>

#include "toolkit/FieldModes.h"

namespace zv {
namespace {

struct BusinessTables {
  const char* name;
  std::initializer_list<const char*> tables;
};

// What a shop would miss: its orders, goods, customers and stock bills.
constexpr BusinessTables kBusinessTables[] = {
    {"订单", {"G_Trade_TradeList"}},
    {"货品", {"G_Goods_GoodsList"}},
    {"客户", {"G_Customer_CustomerList"}},
    {"出入库单", {"G_Stock_StockIN", "G_Stock_StockOut"}},
};

std::int64_t CountRows(Connection& target, const char* table) {
  return modes::ReadInteger(target.Select(std::string("select count(*) from ") + table).rows.at(0).at(0));
}

}  // namespace

std::string DescribeExistingRows(Connection& target) {
  std::string found;
  for (const BusinessTables& kind : kBusinessTables) {
    std::int64_t rows = 0;
    for (const char* table : kind.tables) rows += CountRows(target, table);
    if (rows > 0) found += (found.empty() ? "" : "、") + std::string(kind.name) + " " + std::to_string(rows) + " 条";
  }
  return found;
}

std::string EmptyingSituation(const std::string& database, const std::string& existing) {
  return "3.0版本数据库“" + database + "”中已有数据：" + existing +
         "。\n升级会先清空3.0的业务数据表。如果这些数据是上次没有完成的升级留下的，清空后重新升级即可；"
         "如果是在3.0中录入的数据，清空后将无法恢复。";
}

}  // namespace zv
