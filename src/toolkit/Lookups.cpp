#include "toolkit/Lookups.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "toolkit/Error.h"
#include "toolkit/Query.h"
#include "toolkit/FieldModes.h"

namespace zv {
namespace {

[[noreturn]] void ThrowIdOutOfRange(const std::string& table, const std::string& column, std::int64_t id) {
  throw FieldError(table, column, std::to_string(id), "超出编号的范围（-2147483648 至 2147483647）");
}

// An id as the 32-bit number the 3.0 columns hold.
int CheckedId(const std::string& table, const std::string& column, std::int64_t id) {
  if (id < INT32_MIN || id > INT32_MAX) ThrowIdOutOfRange(table, column, id);
  return static_cast<int>(id);
}

int CheckedSysId(const std::string& table, const std::string& field, const Value& id) {
  if (IsNull(id)) throw TargetError("存储过程G_GetSysID没有为" + table + "." + field + "返回新编号（@nID为NULL）");
  return CheckedId(table, field, modes::ReadInteger(id));
}

}  // namespace

int ReadId(Field field) { return CheckedId(field.Column().table, field.Column().name, field.AsInteger()); }

int FirstMatchingId(Connection& target, const std::string& table, const std::string& column,
                    const std::vector<ColumnEquals>& conditions) {
  ResultSet found = target.SelectFirstMatching(table, column, conditions);
  return found.rows.empty() ? 0 : CheckedId(table, column, modes::ReadInteger(found.rows[0][0]));
}

int AllocateSysId(Connection& target, const std::string& table, const std::string& field) {
  return CheckedSysId(table, field, target.SysIds(table, field, 1).at(0));
}

// A thousand calls of G_GetSysID take the server well under the 30 seconds a statement may.
constexpr int kIdsPerExchange = 1000;

int AllocateSysId(UpgradeContext& context, const std::string& table, const std::string& field) {
  std::deque<int>& ahead = context.idsAhead[table + "." + field];
  if (ahead.empty()) {
    for (const Value& id : context.target.SysIds(table, field, std::min(context.recordsAhead, kIdsPerExchange))) {
      ahead.push_back(CheckedSysId(table, field, id));
    }
  }
  int id = ahead.front();
  ahead.pop_front();
  return id;
}

// Table and column names are the steps' own constants; the value is bound, never pasted.
int LookupId(Connection& target, const std::string& table, const std::string& resultField,
             const std::string& keyField, std::string_view value) {
  return FirstMatchingId(target, table, resultField, {{keyField, std::string(value)}});
}

void RecordMissingName(UpgradeContext& context, const std::string& column, std::string_view name) {
  context.unresolvedLookups.Record(column);
  context.missingNames.Record(column + UpgradeContext::kMissingNameSeparator + std::string(name));
}

int LookupId(UpgradeContext& context, const std::string& table, const std::string& resultField,
             const std::string& keyField, std::string_view value) {
  int id = LookupId(context.target, table, resultField, keyField, value);
  // An empty name referred to nothing, so finding nothing for it loses no reference.
  if (id == 0 && !value.empty()) RecordMissingName(context, table + "." + keyField, value);
  return id;
}

GoodsSpecIds LookupGoodsSpec(Connection& target, std::string_view goodsNo, std::string_view specName) {
  GoodsSpecIds ids;
  ResultSet goods =
      target.SelectFirstMatching("G_Goods_GoodsList", "GoodsID,bMultiSpec", {{"GoodsNO", std::string(goodsNo)}});
  if (goods.rows.empty()) return ids;
  ids.goodsId = CheckedId("G_Goods_GoodsList", "GoodsID", modes::ReadInteger(goods.rows[0][0]));
  if (!modes::ReadBoolean(goods.rows[0][1])) return ids;
  ids.specId = FirstMatchingId(target, "G_Goods_GoodsSpec", "SpecID",
                               {{"GoodsID", std::int64_t{ids.goodsId}}, {"SpecName", std::string(specName)}});
  return ids;
}

GoodsSpecIds LookupGoodsSpec(UpgradeContext& context, std::string_view goodsNo, std::string_view specName) {
  GoodsSpecIds ids = LookupGoodsSpec(context.target, goodsNo, specName);
  if (ids.goodsId == 0 && !goodsNo.empty()) RecordMissingName(context, "G_Goods_GoodsList.GoodsNO", goodsNo);
  return ids;
}

int DefaultWarehouseId(UpgradeContext& context) {
  if (context.cachedWarehouseId > 0) return context.cachedWarehouseId;
  Query query(context.target);
  query.SetSql("select WarehouseID from G_Cfg_WareHouseList");
  query.Open();
  if (!query.IsEmpty()) context.cachedWarehouseId = ReadId(query.FieldByName("WarehouseID"));
  return context.cachedWarehouseId;
}

int LookupPositionId(Connection& target, std::string_view name) {
  if (name.empty()) return 0;
  return FirstMatchingId(target, "G_Cfg_PositionsList", "PositionsID", {{"PositionsName", std::string(name)}});
}

}  // namespace zv
