/*
 * Describes the tables as nested literals and turns them into JetTable values that are ready to
 * take rows. Schema23Tables calls Table once per table, with column types made by small functions
 * such as Text and Currency; nothing is shared between calls, so each one builds a fresh list that
 * the caller owns. FindTable then looks a table up by name in a database holding such a list.
 * Column order is part of the contract: rows carry no column names, and their cells are matched to
 * columns by position.
 */
#include "mdbgen/Schema23.h"

#include <algorithm>
#include <initializer_list>
#include <stdexcept>
#include <string>

namespace zv::mdbgen {
namespace {

// A column's type and length as one value, so that an entry in the list below can say Text(50) or
// Long() in one call. Table takes it apart again into the column's separate type and length.
struct ColumnType {
  JetType type;
  // Types other than Text leave this default: Long() gives a length of 255, which Table copies
  // into the column like any other. RowEncoder measures values against a length for Text columns
  // alone.
  int length = 255;
};

// The one type that takes a length, which has to be given. It is passed on as it stands, with no
// range check here.
ColumnType Text(int length) { return {JetType::Text, length}; }
// Memo text has no declared limit: RowEncoder moves a long one out of the row instead of refusing
// it.
ColumnType Memo() { return {JetType::Memo}; }
// Stored as a bit of the row's null mask, so a cell is true or false, with no third state for
// NULL.
ColumnType Boolean() { return {JetType::Boolean}; }
ColumnType Byte() { return {JetType::Byte}; }
ColumnType Integer() { return {JetType::Integer}; }
ColumnType Long() { return {JetType::Long}; }
// Takes Money cells. The cost prices of kx_Goods are Text columns instead and need the amount
// written out as text.
ColumnType Currency() { return {JetType::Currency}; }
ColumnType Double() { return {JetType::Double}; }
ColumnType DateTime() { return {JetType::DateTime}; }

struct Column {
  const char* name;
  ColumnType type;
};

// The list's elements live only until the end of the calling expression, so what the table needs
// from them is taken here.
JetTable Table(const char* name, std::initializer_list<Column> columns) {
  // Starts with no columns and no rows; the loop fills the columns, and callers add the rows
  // later.
  JetTable table{name, {}, {}};
  table.columns.reserve(columns.size());
  // Keeps the written order. A row for kx_SndStyle, for example, must give Style, LinkMan, bMonth,
  // LinkStyle and Remark in that sequence.
  for (const Column& c : columns) table.columns.push_back({c.name, c.type.type, c.type.length});
  return table;
}

// Serves both FindTable overloads: for a const database, Database is deduced as const and auto&
// becomes a const reference, so constness carries over to the table without a second copy of the
// search.
template <class Database>
auto& Find(Database& database, std::string_view name) {
  // The comparison is exact, so upper and lower case matter (kx_StockIN, but kx_StockOut). If two
  // tables share a name, the first one is found.
  auto it = std::find_if(database.tables.begin(), database.tables.end(),
                         [name](const JetTable& t) { return t.name == name; });
  // Throwing, rather than returning null, makes a misspelt name show up at the call instead of as
  // rows that never arrive. The view is made a string so that it can be joined to the message.
  if (it == database.tables.end()) throw std::out_of_range("no table " + std::string(name));
  // Refers into the database's own vector: adding or removing tables may leave the reference
  // dangling, while adding rows to a table does not.
  return *it;
}

}  // namespace

// Most numbers are stored as numbers. The 2.3 edition keeps a class's level, a goods item's
// cost prices, stock and alarm quantity and its commission as text, and every status as a
// text; the order, kit and bill keys that detail rows point to are texts too.
// clang-format off
std::vector<JetTable> Schema23Tables() {
  // Moving a column here means changing each list of cells written for that table. Names are not
  // uniform across tables and must be copied exactly: kx_Goods has Trade_name and Price1 where
  // kx_GoodsFit has TradeName and price1. Key columns that refer to each other need equal widths,
  // as with ID in kx_Trade and TradeID in kx_TradeGoods, both Text(20), so that a key that fits
  // one fits the other.
  return {
    Table("kx_baseInfo", {
      {"bRemarkControl", Boolean()}, {"negativeStock", Boolean()}, {"ScoreStyle", Integer()},
      {"bScore", Boolean()}, {"bScore_Value", Long()}, {"bIncludePostage", Boolean()},
    }),
    Table("kx_place", {{"Place", Text(20)}}),
    Table("kx_Shop", {
      {"Name", Text(50)}, {"Type", Text(20)}, {"Website", Text(100)}, {"Linkman", Text(20)},
      {"Adr", Text(100)}, {"Zip", Text(10)}, {"Tel", Text(30)}, {"Email", Text(50)}, {"QQ", Text(20)},
      {"Remark", Text(255)}, {"bSndAdr", Boolean()}, {"Province", Text(20)}, {"City", Text(20)},
      {"Area", Text(20)}, {"CostRate", Double()}, {"User", Text(50)}, {"Pass", Text(50)},
      {"ChargeType", Text(20)}, {"APIkey", Text(50)}, {"APIsecret", Text(50)}, {"uin", Text(20)},
      {"spid", Text(50)}, {"token", Text(100)}, {"seckey", Text(100)},
    }),
    Table("kx_SpecList", {{"Spec", Text(30)}}),
    Table("kx_ColorList", {{"Color", Text(30)}}),
    Table("kx_CustomerClass", {{"Class", Text(30)}}),
    Table("kx_Unit", {{"Unit", Text(10)}}),
    Table("kx_StockOut_Reason", {{"Cause", Text(50)}}),
    Table("kx_StockIN_Reason", {{"Cause", Text(50)}}),
    Table("kx_Provider", {
      {"Name", Text(50)}, {"LinkMan", Text(20)}, {"Phone", Text(30)}, {"QQ", Text(20)}, {"Fax", Text(30)},
      {"Adr", Text(100)}, {"Zip", Text(10)}, {"Email", Text(50)}, {"Remark", Text(255)}, {"Range", Text(255)},
    }),
    Table("kx_SndStyle", {
      {"Style", Text(30)}, {"LinkMan", Text(20)}, {"bMonth", Boolean()}, {"LinkStyle", Text(50)},
      {"Remark", Text(255)},
    }),
    Table("kx_packageList", {{"package", Text(30)}, {"cost", Currency()}, {"weight", Double()}}),
    Table("kx_TradeFlag", {{"tag", Integer()}, {"sFlag", Text(20)}, {"BGColor", Long()}, {"FontColor", Long()}}),
    Table("kx_MyField", {
      {"DefineField", Text(10)}, {"DefineFieldName", Text(20)}, {"ItemForSelect1", Text(50)},
      {"ItemForSelect2", Text(50)}, {"ItemForSelect3", Text(50)}, {"ItemForSelect4", Text(50)},
      {"ItemForSelect5", Text(50)},
    }),
    Table("kx_GoodsDesc", {{"DefineModal", Memo()}, {"bOK", Boolean()}}),
    Table("kx_GoodsClass", {
      {"Name", Text(30)}, {"Code", Text(20)}, {"Level", Text(2)}, {"Father", Text(20)}, {"OrderPos", Long()},
    }),
    Table("kx_Goods", {
      {"GoodsNO", Text(30)}, {"Class", Text(100)}, {"Price_aver", Text(20)}, {"Stock_Place", Text(20)},
      {"Status", Text(10)}, {"Stock", Text(20)}, {"Provider", Text(50)}, {"Price_cost", Text(20)},
      {"ProviderGoodsNO", Text(30)}, {"Stocks_warning", Text(20)}, {"Name", Text(100)}, {"Spec", Text(30)},
      {"Unit", Text(10)}, {"Price_detail", Currency()}, {"Price_wholesale", Currency()},
      {"Price_member", Currency()}, {"Price1", Currency()}, {"Price2", Currency()}, {"Price3", Currency()},
      {"nScore", Long()}, {"nDedute", Text(20)}, {"barCode", Text(30)}, {"producingArea", Text(50)},
      {"weight", Double()}, {"pyCode", Text(30)}, {"Trade_name", Text(100)}, {"Trade_name2", Text(100)},
      {"Trade_name3", Text(100)}, {"Remark", Text(255)}, {"bOutSnd", Boolean()},
    }),
    Table("kx_GoodsFit", {
      {"ID", Text(20)}, {"GoodsNO", Text(30)}, {"Name", Text(100)}, {"Price_detail", Currency()},
      {"Price_wholesale", Currency()}, {"price1", Currency()}, {"price2", Currency()}, {"price3", Currency()},
      {"Price_member", Currency()}, {"TradeName", Text(100)}, {"Trade_name2", Text(100)},
      {"Trade_name3", Text(100)}, {"Remark", Text(255)},
    }),
    Table("kx_GoodsFit_Detail", {
      {"ID", Text(20)}, {"GoodsNO", Text(30)}, {"Spec", Text(30)}, {"Price", Currency()}, {"Count", Double()},
      {"Unit", Text(10)},
    }),
    Table("kx_member_Grade", {
      {"Grade", Text(20)}, {"Style", Text(20)}, {"Dis", Double()}, {"bScore", Boolean()}, {"Score1", Long()},
      {"Score2", Long()},
    }),
    Table("kx_Customer", {
      {"Class", Text(30)}, {"memberGrade", Text(20)}, {"Seller", Text(20)}, {"RegTime", DateTime()},
      {"customerID", Text(50)}, {"Name", Text(50)}, {"province", Text(20)}, {"City", Text(20)},
      {"Area", Text(20)}, {"Adr", Text(100)}, {"Zip", Text(10)}, {"Tel", Text(50)}, {"eMail", Text(50)},
      {"QQ", Text(20)}, {"Remark", Text(255)}, {"memberID", Text(30)}, {"py", Text(20)},
      {"blacklist", Boolean()}, {"style", Text(20)}, {"purchasing_power", Text(20)},
      {"price_sensitive", Text(20)}, {"feelings", Text(20)}, {"Reserved1", Text(50)}, {"Reserved2", Text(50)},
      {"Reserved3", Text(50)}, {"HintRemark", Boolean()}, {"ArrearageValue", Currency()},
      {"LastTradeDate", DateTime()}, {"amount_include_ship", Currency()}, {"times", Long()},
      {"amount", Currency()}, {"score", Double()}, {"profit", Currency()}, {"preDeposit", Currency()},
    }),
    Table("kx_CustomerScore", {
      {"Customer", Text(50)}, {"Date", DateTime()}, {"Score", Double()}, {"Remark", Text(255)},
    }),
    Table("kx_Trade", {
      {"ID", Text(20)}, {"Shop", Text(50)}, {"sndStyle", Text(30)}, {"CustomerID", Text(50)},
      {"TradeStatus", Text(20)}, {"flag", Text(20)}, {"regTime", DateTime()}, {"TradeTime", DateTime()},
      {"TradeNO", Text(50)}, {"TradeStyle", Text(20)}, {"SndTo", Text(50)}, {"Province", Text(20)},
      {"City", Text(20)}, {"Area", Text(20)}, {"Adr", Text(100)}, {"Zip", Text(10)}, {"phone", Text(50)},
      {"PrintSndBillCHK", Byte()}, {"PrintExpressCHK", Byte()}, {"sndTime", DateTime()}, {"weight", Double()},
      {"weight2", Double()}, {"CustomerNeeds", Text(255)}, {"Remark", Text(255)}, {"packaging", Long()},
      {"PostFee", Currency()}, {"PostFee2", Currency()}, {"PostID", Text(30)}, {"ChargeType", Text(20)},
      {"RcvID", Text(50)}, {"otherFee", Currency()}, {"Total", Currency()}, {"favourableMoney", Currency()},
      {"TradeValue", Currency()}, {"RcvValue", Currency()}, {"goodsCost", Currency()},
      {"packagingCost", Currency()}, {"Profit", Currency()}, {"priceSpec", Text(20)}, {"PriceDis", Double()},
      {"GoodsList", Memo()}, {"drawbackValue", Currency()}, {"actionURL", Text(255)}, {"bSnd", Boolean()},
      {"bNOConfirm", Boolean()}, {"RMB_Value", Currency()}, {"sTradeNO", Text(50)},
    }),
    Table("kx_TradeGoods", {
      {"TradeID", Text(20)}, {"GoodsNO", Text(30)}, {"GoodsName", Text(100)}, {"Spec", Text(30)},
      {"Unit", Text(10)}, {"Price", Currency()}, {"Count", Double()}, {"Dis", Double()}, {"Total", Currency()},
      {"Profit", Currency()}, {"Count_sellback", Double()}, {"Remark", Text(255)}, {"RecNO", Long()},
      {"bGift", Boolean()}, {"TradeNO", Text(50)}, {"ShopName", Text(50)},
    }),
    Table("kx_TradeLog", {{"TradeID", Text(20)}, {"User", Text(20)}, {"Event", Text(255)}, {"Time", DateTime()}}),
    Table("es_TradeLog", {
      {"ShopName", Text(50)}, {"TradeURL", Text(100)}, {"GetStatus", Integer()}, {"PostStatus", Integer()},
      {"OrderID", Text(30)}, {"TradeNO", Text(50)}, {"TradeStatus", Text(30)}, {"TradeTime", DateTime()},
      {"CustomerID", Text(50)}, {"CustomerName", Text(50)}, {"PayID", Text(50)}, {"Province", Text(20)},
      {"City", Text(20)}, {"Town", Text(20)}, {"Adr", Text(100)}, {"Zip", Text(10)}, {"Phone", Text(30)},
      {"Mobile", Text(20)}, {"Email", Text(50)}, {"Remark", Text(255)}, {"TradeFlag", Text(255)},
      {"PostFee", Currency()}, {"GoodsFee", Currency()}, {"TotalPrice", Currency()},
      {"favourableMoney", Currency()}, {"SndStyle", Text(30)}, {"ChargeType", Text(20)}, {"QQ", Text(20)},
      {"PayTime", DateTime()}, {"GetTime", DateTime()}, {"TradeGetTime", DateTime()},
    }),
    Table("es_OrderDetail", {
      {"OrderID", Text(30)}, {"GoodsNO", Text(30)}, {"GoodsName", Text(100)}, {"Spec", Text(30)},
      {"Price", Currency()}, {"GoodsCount", Double()}, {"Remark", Text(255)}, {"OtherGoods", Text(255)},
      {"RecNO", Long()},
    }),
    Table("kx_StockIN", {
      {"ID", Text(20)}, {"BillID", Text(30)}, {"Provider", Text(50)}, {"curStatus", Text(10)},
      {"Date", DateTime()}, {"Value", Currency()}, {"Remark", Text(255)}, {"Reason", Text(50)},
    }),
    Table("kx_StockIN_Detail", {
      {"ID", Text(20)}, {"GoodsNO", Text(30)}, {"Spec", Text(30)}, {"Unit", Text(10)}, {"Count", Double()},
      {"Price", Currency()}, {"Remark", Text(255)}, {"Reserved2", Text(50)},
    }),
    Table("kx_StockOut", {
      {"ID", Text(20)}, {"BillID", Text(30)}, {"Status", Text(10)}, {"Date", DateTime()}, {"Remark", Text(255)},
      {"Reason", Text(50)},
    }),
    Table("kx_StockOut_Detail", {
      {"ID", Text(20)}, {"GoodsNO", Text(30)}, {"Spec", Text(30)}, {"Unit", Text(10)}, {"Count", Double()},
      {"Price", Currency()}, {"Remark", Text(255)},
    }),
    Table("kx_MailTemplate", {{"Name", Text(50)}, {"Content", Memo()}}),
    Table("kx_Notes", {
      {"title", Text(100)}, {"content", Memo()}, {"warningDateTime", DateTime()}, {"Time", DateTime()},
    }),
    Table("kx_Pic_Path", {{"GoodsNO", Text(30)}, {"Title", Text(100)}, {"PicIndex", Text(100)}}),
  };
}
// clang-format on

JetTable& FindTable(JetDatabase& database, std::string_view name) { return Find(database, name); }

// Chosen when the database is const. Matching and the exception are the same as above, but the
// table cannot be changed through the result.
const JetTable& FindTable(const JetDatabase& database, std::string_view name) { return Find(database, name); }

}  // namespace zv::mdbgen
