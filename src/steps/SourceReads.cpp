/*
 * Holds one list of the source tables and columns the tasks read, each table with Chinese words
 * for it, and two functions that scan it from the top. One turns a table name into its words; the
 * other compares the whole list with a connected source and returns a message for each gap. The
 * list is constant and both functions only read it, so they need no order between them. It is
 * filled in at program start, so static initialisers in other source files must not count on it.
 */
#include "steps/SourceReads.h"

#include <exception>

#include "toolkit/AsciiCase.h"

namespace zv {

// Taken from the tasks' selects: the columns they name in their conditions and orders and
// read from the records. A test upgrades the sample through a source showing no other
// column, so a column a task begins to read must be added here.
const std::vector<SourceTableReads> kSourceReads = {
    // The start check, and tasks 4 and 5.
    {"kx_baseInfo", "系统设置", {"bRemarkControl", "negativeStock", "ScoreStyle", "bScore", "bScore_Value", "bIncludePostage"}},
    // Task 3: reference data.
    {"kx_place", "货位", {"Place"}},
    {"kx_Shop", "店铺",
     {"Type", "Name", "Website", "Linkman", "Adr", "Zip", "Tel", "Email", "QQ", "Remark", "bSndAdr", "Province",
      "City", "Area", "CostRate", "User", "Pass", "ChargeType", "APIkey", "APIsecret", "token", "seckey", "uin",
      "spid"}},
    {"kx_SpecList", "规格", {"Spec"}},
    {"kx_ColorList", "颜色", {"Color"}},
    {"kx_CustomerClass", "客户类别", {"Class"}},
    {"kx_Unit", "计量单位", {"Unit"}},
    {"kx_StockOut_Reason", "出库原因", {"Cause"}},
    {"kx_StockIN_Reason", "入库原因", {"Cause"}},
    {"kx_Provider", "供应商", {"Name", "LinkMan", "Phone", "QQ", "Fax", "Adr", "Zip", "Email", "Remark", "Range"}},
    {"kx_SndStyle", "物流公司", {"Style", "LinkMan", "bMonth", "LinkStyle", "Remark"}},
    {"kx_packageList", "包装", {"package", "cost", "weight"}},
    {"kx_TradeFlag", "订单标记", {"tag", "sFlag", "BGColor", "FontColor"}},
    {"kx_MyField", "自定义字段",
     {"DefineField", "DefineFieldName", "ItemForSelect1", "ItemForSelect2", "ItemForSelect3", "ItemForSelect4",
      "ItemForSelect5"}},
    {"kx_GoodsDesc", "货品描述", {"DefineModal", "bOK"}},
    // Task 4: goods.
    {"kx_GoodsClass", "货品类别", {"Level", "OrderPos", "Father", "Name", "Code"}},
    {"kx_Goods", "货品",
     {"GoodsNO", "Class", "Price_aver", "Stock_Place", "Status", "Stock", "Provider", "Price_cost",
      "ProviderGoodsNO", "Stocks_warning", "Name", "Spec", "Unit", "Price_detail", "Price_wholesale", "Price_member",
      "Price1", "Price2", "Price3", "nScore", "nDedute", "barCode", "producingArea", "weight", "pyCode",
      "Trade_name", "Trade_name2", "Trade_name3", "Remark", "bOutSnd"}},
    {"kx_GoodsFit", "套装",
     {"ID", "GoodsNO", "Name", "Price_detail", "Price_wholesale", "price1", "price2", "price3", "Price_member",
      "TradeName", "Trade_name2", "Trade_name3", "Remark"}},
    {"kx_GoodsFit_Detail", "套装明细", {"ID", "GoodsNO", "Spec", "Price", "Count", "Unit"}},
    // Task 5: customers.
    {"kx_member_Grade", "会员等级", {"Grade", "Style", "Dis", "bScore", "Score1", "Score2"}},
    {"kx_Customer", "客户",
     {"customerID", "Class", "memberGrade", "Seller", "HintRemark", "RegTime", "Name", "province", "City", "Area",
      "Adr", "Zip", "Tel", "eMail", "QQ", "Remark", "memberID", "py", "blacklist", "style", "purchasing_power",
      "price_sensitive", "feelings", "Reserved1", "Reserved2", "Reserved3", "ArrearageValue", "LastTradeDate",
      "amount_include_ship", "times", "amount", "score", "profit", "preDeposit"}},
    {"kx_CustomerScore", "客户积分", {"Customer", "Date", "Score", "Remark"}},
    // Tasks 6 and 7: orders and original orders.
    {"kx_Trade", "订单",
     {"ID", "TradeNO", "Shop", "sndStyle", "CustomerID", "TradeStatus", "flag", "regTime", "TradeTime", "TradeStyle",
      "SndTo", "Province", "City", "Area", "Adr", "Zip", "phone", "PrintSndBillCHK", "PrintExpressCHK", "sndTime",
      "weight", "weight2", "CustomerNeeds", "Remark", "packaging", "PostFee", "PostFee2", "PostID", "ChargeType",
      "RcvID", "otherFee", "Total", "favourableMoney", "TradeValue", "RcvValue", "goodsCost", "packagingCost",
      "Profit", "priceSpec", "PriceDis", "GoodsList", "drawbackValue", "actionURL", "bSnd", "bNOConfirm",
      "RMB_Value", "sTradeNO"}},
    {"kx_TradeGoods", "订单货品",
     {"TradeID", "GoodsNO", "GoodsName", "Spec", "Unit", "Price", "Count", "Dis", "Total", "Profit",
      "Count_sellback", "Remark", "RecNO", "bGift", "TradeNO", "ShopName"}},
    {"kx_TradeLog", "订单历史记录", {"TradeID", "Time", "User", "Event"}},
    {"es_TradeLog", "原始订单",
     {"PostStatus", "TradeStatus", "TradeGetTime", "ShopName", "TradeURL", "GetStatus", "OrderID", "TradeNO",
      "TradeTime", "CustomerID", "CustomerName", "PayID", "Province", "City", "Town", "Adr", "Zip", "Phone",
      "Mobile", "Email", "Remark", "TradeFlag", "PostFee", "GoodsFee", "TotalPrice", "favourableMoney", "SndStyle",
      "ChargeType", "QQ", "PayTime", "GetTime"}},
    {"es_OrderDetail", "原始订单货品",
     {"OrderID", "GoodsNO", "GoodsName", "Spec", "Price", "GoodsCount", "Remark", "OtherGoods", "RecNO"}},
    // Tasks 8 and 9: stock bills.
    {"kx_StockIN", "入库单", {"ID", "BillID", "Provider", "Date", "Value", "Remark", "curStatus", "Reason"}},
    {"kx_StockIN_Detail", "入库单明细", {"ID", "GoodsNO", "Spec", "Unit", "Count", "Price", "Remark", "Reserved2"}},
    {"kx_StockOut", "出库单", {"ID", "BillID", "Date", "Remark", "Status", "Reason"}},
    {"kx_StockOut_Detail", "出库单明细", {"ID", "GoodsNO", "Spec", "Unit", "Count", "Price", "Remark"}},
    // Tasks 10 to 12: mail templates, office notes, pictures.
    {"kx_MailTemplate", "邮件模板", {"Name", "Content"}},
    {"kx_Notes", "便签", {"title", "content", "warningDateTime", "Time"}},
    {"kx_Pic_Path", "货品图片", {"GoodsNO", "PicIndex", "Title"}},
};

// Gives "货品" for "kx_Goods" and "套装" for "kx_GoodsFit", since the whole name has to match and not
// just its beginning. A table that is not listed gives null, so test the result before making a
// string of it. The pointer leads to text of the constant list: it stays good while the program
// runs and must not be freed.
const char* OwnerWordsFor(std::string_view table) {
  for (const SourceTableReads& reads : kSourceReads) {
    if (SameName(reads.table, table)) return reads.words;
  }
  return nullptr;
}

// Collects every gap instead of stopping at the first, so one run shows all that is missing; an
// empty result means each listed table and column was found. Messages follow the order of the
// list, tables first and columns within them. Only names are compared: a column of an unexpected
// type is not noticed here.
std::vector<std::string> FindSourceGaps(Connection& source) {
  std::vector<std::string> gaps;
  for (const SourceTableReads& reads : kSourceReads) {
    // Declared outside the try block because the column check below needs it. It points at the
    // connection's own description of the table, so nothing else is asked of `source` while it is
    // in use.
    const TableInfo* table = nullptr;
    try {
      table = &source.Table(reads.table);
    } catch (const std::exception& e) {
      // The exception's own text becomes the message, so whatever made the table unreadable, not
      // just its absence, ends up among the gaps.
      gaps.emplace_back(e.what());
      // `table` is still null here, and the columns of a table that could not be read would only
      // add noise: a failing kx_Unit gives one message, not a second one for its column Unit.
      continue;
    }
    for (const char* column : reads.columns) {
      bool present = false;
      // Once a match is found, `present` stays true and the remaining names are no longer
      // compared.
      for (const ColumnInfo& info : table->columns) present = present || SameName(info.name, column);
      // One message per column: a kx_TradeFlag without BGColor and FontColor adds two. The table
      // is named as the source's description spells it, the column as the list does.
      if (!present) gaps.push_back("2.3数据库的 " + table->name + " 中没有列 " + column);
    }
  }
  return gaps;
}

}  // namespace zv
