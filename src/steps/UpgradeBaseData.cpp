/*
 * Fills the target's reference tables one section after another. UpgradeBaseData writes the
 * default warehouse first, then hands one pair of queries through the sections, which reuse it in
 * turn. Sections that allocate ids share one int: the callback sets it, and a mapping entry
 * holding a reference to it, or a mapping built for that row, carries it into the row. Append
 * handles the plain table copies, while positions, shops, trade flags, custom fields and the goods
 * description have loops of their own.
 */
#include <string>
#include <utility>
#include <vector>

#include "steps/StepKit.h"
#include "steps/Steps.h"
#include "toolkit/Lookups.h"

// Task 3: the reference data, in fifteen sections on one source and one target query.
namespace zv {
namespace {

// Every record gets an id from G_GetSysID; `allocateFirst` says whether it comes before the
// bar advances (true) or after (false), as each section does it.
struct AppendSection {
  const char* sourceTable;
  const char* targetTable;
  const char* idField;  // nullptr: the 3.0 database numbers the rows
  bool idBeforeStep;
  // A Held entry in here refers to the same variable that is passed to Append as id; with a
  // different one the row would not get the allocated id.
  Mapping mapping;
};

// The one warehouse of the upgraded data; its id is cached for every later warehouse-bound row.
int AllocateDefaultWarehouse(UpgradeContext& context) {
  context.frame.ShowStatus("升级：默认仓库");
  context.cachedWarehouseId = AllocateSysId(context.target, "G_Cfg_WareHouseList", "WarehouseID");
  return context.cachedWarehouseId;
}

void DefaultWarehouse(StepQueries& q, int id) {
  // Every column is a constant, so the source query is passed only because AppendRow asks for one
  // and need not be open. WarehouseID and OrderPos are written as text, the default mode of Fixed.
  AppendRow(q.target, "G_Cfg_WareHouseList",
            {
                Fixed("WarehouseID", std::to_string(id)),
                Fixed("WarehouseName", std::string("主仓库")),
                Fixed("OrderPos", std::string("0")),
                Fixed("WarehouseType", std::int64_t{0}, Mode::Integer),
                Fixed("bBlockUp", false, Mode::Boolean),
                Fixed("bPositions2", false, Mode::Boolean),
            },
            q.source);
}

// When the section has no idField, nothing is allocated and id keeps the value an earlier section
// left, which is harmless as long as that mapping does not use it. No record key is passed on, so
// a failing record is named by its position.
void Append(StepQueries& q, AppendSection section, int& id) {
  ForEachRecord(q.context, q.source, std::string("升级：") + section.sourceTable,
                std::string("select * from ") + section.sourceTable, [&] {
                  auto allocate = [&] {
                    if (section.idField) id = AllocateSysId(q.context.target, section.targetTable, section.idField);
                  };
                  q.context.frame.ProcessMessages();
                  if (section.idBeforeStep) allocate();
                  q.context.frame.StepProgress();
                  if (!section.idBeforeStep) allocate();
                  AppendRow(q.target, section.targetTable, section.mapping, q.source);
                });
}

// The shop's platform keys: Taobao and Paipai shops keep theirs under other names.
Mapping ShopMapping(const int& id) {
  // Holds just the columns that all shop types share; Shops adds the key columns. The id is kept
  // by reference, so it must be the variable Shops allocates into.
  Mapping mapping{
      Held("ShopID", id),
      From("ShopName", "Name"),
      From("ShopType", "Type"),
      From("Website", "Website"),
      From("Linkman", "Linkman"),
      From("Adr", "Adr"),
      From("Zip", "Zip"),
      From("Tel", "Tel"),
      From("Email", "Email"),
      From("QQ", "QQ"),
      From("Remark", "Remark"),
      From("bSndAdr", "bSndAdr", Mode::Boolean, Mode::Boolean),
      From("Province", "Province"),
      From("City", "City"),
      From("Town", "Area"),
      From("CostRate", "CostRate"),
      From("LoginUser", "User"),
      From("LoginPWD", "Pass"),
      From("ChargeType", "ChargeType"),
  };
  return mapping;
}

void Shops(StepQueries& q, int& id) {
  Mapping common = ShopMapping(id);
  // The copies are made before any key column is added, so each variant gets its own pair. The
  // common mapping gets neither AppKey nor AppSecret, and shops of other types leave those two
  // columns unset.
  Mapping taobao = common, paipai = common;
  taobao.insert(taobao.end(), {From("AppKey", "APIkey"), From("AppSecret", "APIsecret")});
  paipai.insert(paipai.end(), {From("AppKey", "uin"), From("AppSecret", "spid")});
  // Key3 and Key4 come from the same source columns for every type, so they go into all three
  // mappings.
  for (Mapping* mapping : {&common, &taobao, &paipai}) {
    mapping->insert(mapping->end(), {From("Key3", "token"), From("Key4", "seckey")});
  }
  ForEachRecord(q.context, q.source, "升级：kx_Shop", "select * from kx_Shop", [&] {
    ShowRecordDone(q.context);
    id = AllocateSysId(q.context.target, "G_Cfg_ShopList", "ShopID");
    // The type is compared whole: "淘宝网" takes its keys from APIkey and APIsecret, "拍拍网" from uin
    // and spid, and any other text uses the common mapping.
    std::string type = q.source.FieldByName("Type").AsString();
    AppendRow(q.target, "G_Cfg_ShopList", type == "淘宝网" ? taobao : type == "拍拍网" ? paipai : common, q.source);
  });
}

void Positions(StepQueries& q, int& id) {
  ForEachRecord(q.context, q.source, "升级：kx_place", "select * from kx_place", [&] {
    ShowRecordDone(q.context);
    id = AllocateSysId(q.context.target, "G_Cfg_PositionsList", "PositionsID");
    // 3.0 normally has no such shelf: 0 is the expected answer, not a lost reference.
    int shelf = LookupId(q.context.target, "G_Cfg_ShelfList", "ShelfID", "ShelfName", "未分区");
    // This mapping is built anew for each row, so Fixed can take the current shelf and id by
    // value. In a mapping built once before the loop, it would repeat the first values.
    AppendRow(q.target, "G_Cfg_PositionsList",
              {
                  Fixed("ShelfID", std::int64_t{shelf}, Mode::Integer),
                  Fixed("PositionsID", std::int64_t{id}, Mode::Integer),
                  From("PositionsName", "Place"),
              },
              q.source);
  });
}

// Several source lists share one target table, and this constant tells their rows apart: in
// G_Cfg_SpecList, specs get SpecType 1 and colours get 2.
ColumnMap Kind(const char* column, std::int64_t code) { return Fixed(column, code, Mode::Integer); }

void PickLists(StepQueries& q, int& id) {
  Append(q, {"kx_SpecList", "G_Cfg_SpecList", nullptr, false, {Kind("SpecType", 1), From("SpecName", "Spec")}}, id);
  Append(q, {"kx_ColorList", "G_Cfg_SpecList", nullptr, false, {Kind("SpecType", 2), From("SpecName", "Color")}}, id);
  // The one list here that allocates an id. The customer task later looks up ClassID by ClassName
  // in the rows written here.
  Append(q, {"kx_CustomerClass", "G_Cfg_CustomerClass", "ClassID", true,
             {Held("ClassID", id), From("ClassName", "Class")}},
         id);
  Append(q, {"kx_Unit", "G_Cfg_OtherList", nullptr, false, {Kind("ListType", 6), From("ListValue", "Unit")}}, id);
  Append(q, {"kx_StockOut_Reason", "G_Cfg_OtherList", nullptr, false,
             {Kind("ListType", 7), From("ListValue", "Cause")}},
         id);
  Append(q, {"kx_StockIN_Reason", "G_Cfg_OtherList", nullptr, false,
             {Kind("ListType", 8), From("ListValue", "Cause")}},
         id);
}

// The three sections allocate the id before the bar advances, and the Held column then reads it.
// Similar targets have different sources: Tel comes from Phone for providers but from LinkStyle
// for kx_SndStyle.
void Partners(StepQueries& q, int& id) {
  Append(q, {"kx_Provider", "G_Cfg_ProviderList", "ProviderID", true,
             {
                 Held("ProviderID", id),
                 From("ProviderName", "Name"),
                 From("LinkMan", "LinkMan"),
                 From("Tel", "Phone"),
                 From("QQ", "QQ"),
                 From("Fax", "Fax"),
                 From("Adr", "Adr"),
                 From("Zip", "Zip"),
                 From("Email", "Email"),
                 From("Remark", "Remark"),
                 From("Products", "Range"),
             }},
         id);
  Append(q, {"kx_SndStyle", "G_Cfg_LogisticList", "LogisticID", true,
             {
                 Held("LogisticID", id),
                 From("Name", "Style"),
                 From("LinkMan", "LinkMan"),
                 From("bMonthCharge", "bMonth", Mode::Boolean, Mode::Boolean),
                 From("Tel", "LinkStyle"),
                 From("Remark", "Remark"),
             }},
         id);
  Append(q, {"kx_packageList", "G_Cfg_PackageList", "PackageID", true,
             {
                 Held("PackageID", id),
                 From("PackageName", "package"),
                 From("PackageCost", "cost"),
                 From("PackageWeight", "weight"),
             }},
         id);
}

// The goods flags' names as 3.0 has them, by flag id.
constexpr std::pair<int, const char*> kGoodsFlagNames[] = {
    {26, "停产"}, {27, "缺货"}, {28, "正常"}, {29, "特价"}, {30, "新品"},
    {31, "促销"}, {32, "赠品"}, {33, "待下架"}, {110, "已下架"},
};

// One batch of nine updates; the names go as values, so that the statements stay ASCII,
// which every driver carries unchanged.
void RenameGoodsFlags(Query& target) {
  std::string batch;
  std::vector<Value> names;
  // Each pass adds one statement and one name, so the nth "?" takes the nth name; the two must
  // grow together. An update whose FlagID is not in the table changes no row.
  for (auto [flagId, name] : kGoodsFlagNames) {
    batch += "update G_Cfg_RecordFlag set FlagName=? where FlagID=" + std::to_string(flagId) + "\n";
    names.emplace_back(std::string(name));
  }
  target.SetSql(std::move(batch), std::move(names));
  target.ExecSQL();
}

constexpr int kTradeFlagSlots = 6;
// Six slots from here give the ids 18 to 23, which stay clear of the goods flags that start at 26.
constexpr int kFirstTradeFlag = 18;

void TradeFlags(StepQueries& q) {
  // The slot is the record's place in tag order, and it also advances for an empty name. With the
  // names A, empty, C, A goes to flag 18 and C to 20, while 19 keeps what it has.
  int slot = 0;
  ForEachRecord(q.context, q.source, "升级：kx_TradeFlag", "select * from kx_TradeFlag order by tag", [&] {
    ShowRecordDone(q.context);
    std::string name = q.source.FieldByName("sFlag").AsString();
    // The seventh record has slot 6 and no flag left, so a name there becomes a notice giving its
    // place as 7. An empty name beyond the limit is passed over without one.
    if (!name.empty() && slot >= kTradeFlagSlots) {
      q.context.notices.push_back("交易标记“" + name + "”没有升级：3.0只有六个交易标记，它在2.3的交易标记中排第 " +
                                  std::to_string(slot + 1) + " 个（kx_TradeFlag）");
    } else if (!name.empty()) {
      int flagId = kFirstTradeFlag + slot;
      // A missing flag row is added with its id rather than left without one.
      if (EditOrAppend(q.target, "select * from G_Cfg_RecordFlag where FlagID=" + std::to_string(flagId))) {
        q.target.FieldByName("FlagID").SetAsInteger(flagId);
      }
      SetColumns(q.target,
                 {
                     From("FlagName", "sFlag"),
                     From("BGColor", "BGColor", Mode::Integer, Mode::Integer),
                     From("FontColor", "FontColor", Mode::Integer, Mode::Integer),
                 },
                 q.source);
      // Completes the row for both outcomes of EditOrAppend, edited or appended.
      q.target.Post();
    }
    ++slot;
  });
  // The last flag row may still be open on this query, so it is closed before the same query runs
  // the batch of updates.
  q.target.Close();
  RenameGoodsFlags(q.target);
}

// Maps a 2.3 field name to its FieldID by exact comparison, for example "自定义2" to 11 and "自定价1" to
// 30. The result 0 means the name is not in the list, and CustomFields then skips the record.
int CustomFieldId(const std::string& defineField) {
  static const std::pair<const char*, int> kSlots[] = {{"自定义1", 10}, {"自定义2", 11}, {"自定义3", 12},
                                                       {"自定价1", 30}, {"自定价2", 31}, {"自定价3", 32}};
  for (auto [name, id] : kSlots) {
    if (defineField == name) return id;
  }
  return 0;
}

void CustomFields(StepQueries& q) {
  ForEachRecord(q.context, q.source, "升级：kx_MyField", "select * from kx_MyField", [&] {
    int fieldId = CustomFieldId(q.source.FieldByName("DefineField").AsString());
    ShowRecordDone(q.context);
    // Leaves only the callback, so the loop goes on with the next record. The bar has already
    // advanced, because ShowRecordDone runs before this check.
    if (fieldId == 0) return;
    EditOrAppend(q.target, "select * from G_Cfg_DefineField where FieldID=" + std::to_string(fieldId));
    // FieldID is written in both cases: an appended row needs it as its key, and an edited row
    // already holds the same value.
    SetColumns(q.target,
               {
                   Fixed("FieldID", std::int64_t{fieldId}, Mode::Integer),
                   From("FieldCaption", "DefineFieldName"),
                   From("ReservedValue1", "ItemForSelect1"),
                   From("ReservedValue2", "ItemForSelect2"),
                   From("ReservedValue3", "ItemForSelect3"),
                   From("ReservedValue4", "ItemForSelect4"),
                   From("ReservedValue5", "ItemForSelect5"),
               },
               q.source);
    q.target.Post();
  });
}

// 3.0 has one template: each 2.3 record overwrites it, so the last one read stays.
void GoodsDescription(StepQueries& q) {
  ForEachRecord(q.context, q.source, "升级：kx_GoodsDesc", "select * from kx_GoodsDesc", [&] {
    // Both values are read from the source before anything is opened on the target, then passed as
    // constants. An error while writing them therefore names the target column, as a constant has
    // no source column to report.
    Value modal = q.source.FieldByName("DefineModal").AsString();
    Value ok = q.source.FieldByName("bOK").AsBoolean();
    ShowRecordDone(q.context);
    // The select has no condition, so the first record edits the first existing row, or appends
    // one to an empty table, and later records edit the first row again.
    EditOrAppend(q.target, "select * from G_Cfg_GoodsDesc");
    SetColumns(q.target, {Fixed("bOK", ok, Mode::Boolean), Fixed("DefineModal", modal)}, q.source);
    q.target.Post();
  });
}

}  // namespace

void UpgradeBaseData(UpgradeContext& context) {
  int warehouseId = AllocateDefaultWarehouse(context);
  StepQueries q(context);
  DefaultWarehouse(q, warehouseId);
  // One variable serves all sections below. They take it by reference, and it must outlive the
  // mappings they build on it.
  int id = 0;
  Positions(q, id);
  Shops(q, id);
  PickLists(q, id);
  Partners(q, id);
  TradeFlags(q);
  CustomFields(q);
  GoodsDescription(q);
}

}  // namespace zv
