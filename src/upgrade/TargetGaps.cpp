#include "upgrade/TargetGaps.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string_view>

#include "toolkit/AsciiCase.h"
#include "upgrade/FreshTarget.h"
#include "upgrade/TargetReset.h"

namespace zv {
namespace {

// The 3.0 tables the twelve tasks read or write, every column of each as the built-in
// schema has it (the reset's other tables need only be there to be emptied).
constexpr std::string_view kTablesTheTasksUse[] = {
    "G_API_TradeGoods", "G_API_TradeList", "G_Cfg_CustomerClass", "G_Cfg_DefineField", "G_Cfg_GoodsDesc",
    "G_Cfg_LogisticList", "G_Cfg_MailTemplate", "G_Cfg_MemberGrade", "G_Cfg_OtherList", "G_Cfg_PackageList",
    "G_Cfg_PositionsList", "G_Cfg_ProviderList", "G_Cfg_RecordFlag", "G_Cfg_ShelfList", "G_Cfg_ShopList",
    "G_Cfg_SpecList", "G_Cfg_StaffList", "G_Cfg_Sys", "G_Cfg_WareHouseList", "G_Customer_CustomerList",
    "G_Customer_Score", "G_Goods_EditLog", "G_Goods_GoodsClass", "G_Goods_GoodsList", "G_Goods_GoodsListFit",
    "G_Goods_GoodsListFitDetail", "G_Goods_GoodsSpec", "G_Goods_Pic", "G_Goods_PriceCost", "G_Goods_Provider",
    "G_OA_Notes", "G_Stock_ChgLog", "G_Stock_Spec", "G_Stock_StockIN", "G_Stock_StockINDetail",
    "G_Stock_StockOut", "G_Stock_StockOutDetail", "G_Trade_GoodsList", "G_Trade_Log", "G_Trade_TradeList",
};

// The table as the database knows it; null, with the gap noted, when it is not there.
const TableInfo* FindTable(Connection& target, std::string_view name, std::vector<std::string>& gaps) {
  try {
    return &target.Table(std::string(name));
  } catch (const std::exception&) {
    gaps.push_back("3.0数据库中没有表 " + std::string(name));
    return nullptr;
  }
}

void FindColumnGaps(const TableInfo& table, std::string_view name, std::vector<std::string>& gaps) {
  auto fresh = FreshTargetTables().find(AsciiLower(name));
  if (fresh == FreshTargetTables().end()) return;
  for (const std::string& column : fresh->second.columns) {
    bool present = std::any_of(table.columns.begin(), table.columns.end(),
                               [&](const ColumnInfo& info) { return SameName(info.name, column); });
    if (!present) gaps.push_back("3.0数据库的 " + std::string(name) + " 中没有列 " + column);
  }
}

}  // namespace

std::vector<std::string> FindTargetGaps(Connection& target) {
  std::vector<std::string> gaps;
  for (std::string_view name : kTablesTheTasksUse) {
    if (const TableInfo* table = FindTable(target, name, gaps)) FindColumnGaps(*table, name, gaps);
  }
  for (std::string_view name : kResetTables) {
    bool tasksUse = std::find(std::begin(kTablesTheTasksUse), std::end(kTablesTheTasksUse), name) !=
                    std::end(kTablesTheTasksUse);
    if (!tasksUse) FindTable(target, name, gaps);
  }
  return gaps;
}

}  // namespace zv
