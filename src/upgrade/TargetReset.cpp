/*
 * Empties the 3.0 tables named in one fixed list, with a delete for each entry. ClearTables walks
 * kResetTables from first to last and hands each name to ClearTable, which reports to the frame
 * and runs the delete on the target connection. FindTargetGaps reads the same list, so a name
 * added here also becomes a table the 3.0 database must have. The array's size is written here and
 * in the header: both must change with the list, since an entry short would leave an empty name at
 * the end.
 */
#include "upgrade/TargetReset.h"

#include <string>

namespace zv {

// Alphabetical but for the last entry, which differs from G_Sys_NOPlan_Pos only in case: on a
// database whose names ignore case it empties that table a second time, harmlessly.
const std::array<std::string_view, 159> kResetTables = {
    "G_API_TradeGoods", "G_API_TradeGoods_His", "G_API_TradeList", "G_API_TradeList_His", "G_CC_Tel",
    "G_Cfg_API_Stock", "G_Cfg_API_Trade", "G_Cfg_BackseeRule", "G_Cfg_BOMList", "G_Cfg_bTypeClass",
    "G_Cfg_bTypeList", "G_Cfg_CurrencyList", "G_Cfg_CustomerClass", "G_Cfg_Dept", "G_Cfg_DisbributorClass",
    "G_Cfg_DisbributorList", "G_Cfg_EmailRule", "G_Cfg_GiftGame", "G_Cfg_GoodsDesc", "G_Cfg_InOutAccountList",
    "G_Cfg_InOutItemList", "G_Cfg_LogisticList", "G_Cfg_MailTemplate", "G_Cfg_MemberGrade", "G_Cfg_MSBody",
    "G_Cfg_MSRule", "G_Cfg_MSTemplate", "G_Cfg_OtherList", "G_Cfg_PackageList", "G_Cfg_PositionsList",
    "G_Cfg_PrintChannel", "G_Cfg_ProviderClass", "G_Cfg_ProviderList", "G_Cfg_RemarkRule", "G_Cfg_ShelfList",
    "G_Cfg_ShopList", "G_Cfg_SndRule", "G_Cfg_SndStyleMatch", "G_Cfg_SpecList", "G_Cfg_StaffList",
    "G_Cfg_StockSynCfg", "G_Cfg_TaskList", "G_Cfg_Template", "G_Cfg_WareHouseList", "G_Customer_Coupon",
    "G_Customer_CustomerAdr", "G_Customer_CustomerList", "G_Customer_GoodsNotify", "G_Customer_Marketing",
    "G_Customer_MarketingDetail", "G_Customer_Rule", "G_Customer_Score", "G_Customer_Score_His",
    "G_Goods_AssistBarCode", "G_Goods_EditLog", "G_Goods_GoodsClass", "G_Goods_GoodsList",
    "G_Goods_GoodsList_Edit", "G_Goods_GoodsListFit", "G_Goods_GoodsListFitDetail", "G_Goods_GoodsSpec",
    "G_Goods_GoodsUnit", "G_Goods_Pic", "G_Goods_PriceCost", "G_Goods_Provider", "G_Money_Agent",
    "G_Money_Agent_His", "G_Money_AgentSell", "G_Money_Bonus", "G_Money_Bonus_His", "G_Money_CODList",
    "G_Money_CODList_His", "G_Money_Due", "G_Money_DueCharge", "G_Money_InOut", "G_Money_InOut_His",
    "G_Money_PostageCharge", "G_Money_PostageCharge_His", "G_OA_AddressList", "G_OA_AddressListClass",
    "G_OA_Notes", "G_OA_NotesClass", "G_OA_Noties", "G_OA_NotiesClass", "G_P_BOM2", "G_P_BOMFrom",
    "G_PurChase_Log", "G_Purchase_Order", "G_Purchase_OrderDetail", "G_PurChase_PlanList", "G_Purchase_Return",
    "G_Purchase_ReturnDetail", "G_PurchaseReturn_Log", "G_Repair_RepairList", "G_SellBack_GoodsList",
    "G_SellBack_List", "G_SellBack_Log", "G_Services_CaseList", "G_Services_CaseLog", "G_Services_SN",
    "G_sta_Positions", "G_sta_SellDay", "G_Stock_Bak", "G_Stock_ChgLog", "G_Stock_ChgLog_His", "G_Stock_PD",
    "G_Stock_PDDetail", "G_Stock_PositionsPD", "G_Stock_Spec", "G_Stock_StockIN", "G_Stock_StockIN_CHK",
    "G_Stock_StockIN_CHKDetail", "G_Stock_StockINDetail", "G_Stock_StockOut", "G_Stock_StockOut_His",
    "G_Stock_StockOutDetail", "G_Stock_StockOutDetail_His", "G_Stock_TJ", "G_Stock_TJDetail", "G_StockIN_Log",
    "G_StockOut_Log", "G_StockOut_Log_His", "G_Sys_Cache", "G_Sys_CreateNO", "G_Sys_EmailSnd",
    "G_Sys_HandleLog", "G_Sys_KeyLog", "G_Sys_KeyTime", "G_Sys_MonitorMsg", "G_Sys_MsgRule",
    "G_Sys_NOPlan_Pos", "G_Sys_OperationLock", "G_Sys_PersonalMsg", "G_Sys_PrintChannelLog", "G_Sys_Right",
    "G_Sys_RightGroup", "G_Sys_RightGroup2", "G_Sys_SMSSnd", "G_Sys_SrvLog", "G_Sys_Sta_Hour",
    "G_Sys_Sta_Seller", "G_Sys_Sta_Snd", "G_Sys_TradeMsg", "G_Sys_UserList", "G_Trade_Backsee",
    "G_Trade_BackseeResult", "G_Trade_BargainDetail", "G_Trade_BargainList", "G_Trade_Collect",
    "G_Trade_DrawBack", "G_Trade_GoodsList", "G_Trade_GoodsList_His", "G_Trade_Handle", "G_Trade_Log",
    "G_Trade_Log_His", "G_Trade_SubList", "G_Trade_TradeList", "G_Trade_TradeList_His", "G_sys_NOPlan_pos",
};

// The name goes into the SQL as it stands, without quoting, so it must be a plain table name from
// the code and not text from a user. Nothing is caught here: when the delete throws, the bar does
// not advance and the error goes to the caller.
void ClearTable(UpgradeContext& context, std::string_view table) {
  // Shown before the delete, so that the status names the table being worked on while a long
  // delete runs.
  context.frame.ShowStatus("删除：" + std::string(table));
  // Emptying a big table may take long: the reset's deletes run without the command time-out.
  context.target.ExecuteUntimed("delete from " + std::string(table));
  context.frame.StepProgress();
}

// The order is that of the list, not children before parents: G_Stock_StockIN is emptied before
// G_Stock_StockINDetail, so an enforced foreign key between two such tables would refuse the
// delete. An error ends the loop, and the tables after it are not touched.
void ClearTables(UpgradeContext& context) {
  // The bar is set up once before the loop, because ClearTable only advances it.
  context.frame.SetProgress(0, 160);
  for (std::string_view table : kResetTables) ClearTable(context, table);
}

}  // namespace zv
