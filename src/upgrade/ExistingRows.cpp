/*
 * Describes, in the user's words, the rows a reset would empty. RowsBeyondFresh counts each reset
 * table less its preset rows; DescribeExistingRows then spends those counts in two passes, first
 * by business object and then by leftover table. A count is set to 0 once used, so no row is
 * reported twice. EmptyingSituation wraps the result in the warning text.
 */
#include "upgrade/ExistingRows.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/AsciiCase.h"
#include "toolkit/FieldModes.h"
#include "upgrade/FreshTarget.h"
#include "upgrade/ReportNumbers.h"
#include "upgrade/TargetReset.h"

namespace zv {
namespace {

// What a shop would miss, in its words, the main objects first: the rows of `tables`; the
// tables whose names start with one of `parts` hold their lines, logs and the like.
struct BusinessObject {
  const char* name;
  std::vector<std::string_view> tables;
  std::vector<std::string_view> parts;
};

// The order here is the order of the report. The prefixes in `parts` only hide tables from the
// second pass, and only when their object is itself reported.
const BusinessObject kBusinessObjects[] = {
    {"订单", {"G_Trade_TradeList", "G_Trade_TradeList_His"}, {"G_Trade_"}},
    {"货品", {"G_Goods_GoodsList"}, {"G_Goods_", "G_Stock_Spec", "G_Stock_ChgLog"}},
    {"客户", {"G_Customer_CustomerList"}, {"G_Customer_", "G_CC_Tel"}},
    {"出入库单", {"G_Stock_StockIN", "G_Stock_StockOut", "G_Stock_StockOut_His"}, {"G_Stock_Stock", "G_StockIN_", "G_StockOut_"}},
    {"便签", {"G_OA_Notes"}, {"G_OA_NotesClass"}},
    {"供应商", {"G_Cfg_ProviderList"}, {"G_Cfg_ProviderClass"}},
    {"平台订单", {"G_API_TradeList", "G_API_TradeList_His"}, {"G_API_"}},
    {"采购单", {"G_Purchase_Order", "G_Purchase_Return"}, {"G_Purchase", "G_PurChase_"}},
    {"退货单", {"G_SellBack_List"}, {"G_SellBack_"}},
    {"盘点单", {"G_Stock_PD", "G_Stock_PositionsPD"}, {"G_Stock_PD"}},
    {"调拨单", {"G_Stock_TJ"}, {"G_Stock_TJ"}},
    {"收支记录", {"G_Money_InOut", "G_Money_InOut_His"}, {}},
    {"通讯录", {"G_OA_AddressList"}, {"G_OA_AddressListClass"}},
    {"公告", {"G_OA_Noties"}, {"G_OA_NotiesClass"}},
    {"售后记录", {"G_Services_CaseList", "G_Repair_RepairList"}, {"G_Services_"}},
    {"店铺", {"G_Cfg_ShopList"}, {}},
    {"仓库", {"G_Cfg_WareHouseList"}, {"G_Cfg_PositionsList", "G_Cfg_ShelfList"}},
    {"员工", {"G_Cfg_StaffList"}, {"G_Cfg_Dept"}},
    {"用户", {"G_Sys_UserList"}, {"G_Sys_Right"}},
    {"物流公司", {"G_Cfg_LogisticList"}, {}},
    {"邮件模板", {"G_Cfg_MailTemplate"}, {}},
};

// Further tables are counted but not named, which keeps the message short.
constexpr std::size_t kOtherTablesNamed = 6;

// The other tables an upgrade fills, in the shop's words; a table not named here is shown by
// its name alone.
const std::map<std::string, std::string> kTableWords = {
    {"g_cfg_customerclass", "客户类别"}, {"g_cfg_goodsdesc", "货品描述"},
    {"g_cfg_membergrade", "会员等级"},   {"g_cfg_otherlist", "计量单位和出入库原因"},
    {"g_cfg_packagelist", "包装"},       {"g_cfg_speclist", "规格和颜色"},
    {"g_cfg_recordflag", "标记"},        {"g_cfg_definefield", "自定义字段"},
};

// "客户类别（G_Cfg_CustomerClass）2 条", or "G_Sys_Right 1 条" where the table has no words.
std::string OtherTableRows(std::string_view table, std::int64_t count) {
  // The keys of kTableWords must be lower case, since the name is lowered before the search.
  auto words = kTableWords.find(AsciiLower(table));
  if (words == kTableWords.end()) return std::string(table) + " " + CountText(count) + " 条";
  return words->second + "（" + std::string(table) + "）" + CountText(count) + " 条";
}

// The name goes into the SQL unquoted, so it must be a plain identifier, as the names in
// kResetTables are expected to be.
std::int64_t CountRows(Connection& target, std::string_view table) {
  return modes::ReadInteger(target.Select("select count(*) from " + std::string(table)).rows.at(0).at(0));
}

// The rows of each reset table beyond those a fresh 3.0 database holds, by lower-case name.
std::map<std::string, std::int64_t> RowsBeyondFresh(Connection& target) {
  std::map<std::string, std::int64_t> rows;
  for (std::string_view table : kResetTables) {
    std::string key = AsciiLower(table);
    // Both spellings give the same key, so the table is counted once.
    if (rows.count(key)) continue;  // the one entry that differs only in case
    auto fresh = FreshTargetTables().find(key);
    // A table the fresh schema lacks has no preset rows, so all its rows count.
    std::int64_t preset = fresh == FreshTargetTables().end() ? 0 : fresh->second.presetRows;
    // Never below 0: with 3 preset rows and 1 left, -2 would otherwise be taken off the other
    // tables of the same object.
    rows[key] = std::max<std::int64_t>(CountRows(target, table) - preset, 0);
  }
  return rows;
}

bool StartsWithName(std::string_view table, std::string_view part) {
  return table.size() >= part.size() && SameName(table.substr(0, part.size()), part);
}

std::string Rows(std::int64_t count) { return " " + CountText(count) + " 条"; }

}  // namespace

std::string DescribeExistingRows(Connection& target) {
  std::map<std::string, std::int64_t> rows = RowsBeyondFresh(target);
  std::string found;
  std::vector<std::string_view> partsShown;
  for (const BusinessObject& object : kBusinessObjects) {
    std::int64_t count = 0;
    // Taking the count leaves 0 behind for the second pass. A table outside the reset is not in
    // the map, and the lookup adds it as 0.
    for (std::string_view table : object.tables) count += std::exchange(rows[AsciiLower(table)], 0);
    // An object without main rows does not register its prefixes either: if G_Goods_GoodsList has
    // none but another G_Goods_ table has 5, that table is named among the others.
    if (count == 0) continue;
    found += (found.empty() ? "" : "、") + std::string(object.name) + Rows(count);
    partsShown.insert(partsShown.end(), object.parts.begin(), object.parts.end());
  }
  std::string others;
  std::size_t otherTables = 0;
  for (std::string_view table : kResetTables) {
    std::int64_t count = std::exchange(rows[AsciiLower(table)], 0);
    // Lines and logs of an object already reported would only repeat it in technical names, so
    // they are left out.
    bool partOfShown = std::any_of(partsShown.begin(), partsShown.end(),
                                   [&](std::string_view part) { return StartsWithName(table, part); });
    if (count == 0 || partOfShown) continue;
    // The counter goes on past the limit while the names stop, so with 8 tables six are named and
    // the text ends "等 8 个表".
    if (++otherTables <= kOtherTablesNamed) others += (others.empty() ? "" : "、") + OtherTableRows(table, count);
  }
  if (otherTables > kOtherTablesNamed) others += " 等 " + std::to_string(otherTables) + " 个表";
  // The lead-in depends on whether any object came before it; with neither objects nor other
  // tables the result stays empty.
  if (!others.empty()) found += (found.empty() ? "其他表中的记录：" : "，以及其他表中的记录：") + others;
  return found;
}

// Expects a non-empty `existing`, as the sentence states that data was found.
std::string EmptyingSituation(const std::string& database, const std::string& existing) {
  return "3.0版本数据库“" + database + "”中已有数据：" + existing +
         "。\n升级会先清空3.0的业务数据表。如果这些数据是上次没有完成的升级留下的，清空后重新升级即可；"
         "如果是在3.0中录入的数据，清空后将无法恢复。";
}

}  // namespace zv
