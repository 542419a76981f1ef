#include "toolkit/Lookups.h"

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

int AsId(Field field) { return ReadId(field); }

}  // namespace

int ReadId(Field field) {
  std::int64_t id = field.AsInteger();
  if (id < INT32_MIN || id > INT32_MAX) ThrowIdOutOfRange(field.Column().table, field.Column().name, id);
  return static_cast<int>(id);
}

int FirstId(Connection& target, std::string sql, std::vector<Value> params, const std::string& column) {
  Query query(target);
  query.SetSql(std::move(sql), std::move(params));
  query.Open();
  return query.IsEmpty() ? 0 : AsId(query.FieldByName(column));
}

int AllocateSysId(Connection& target, const std::string& table, const std::string& field) {
  std::vector<ProcedureParam> params{
      {"@_TableName", table, false},
      {"@_FieldName", field, false},
      {"@nID", std::int64_t{0}, true},
  };
  target.CallProcedure("G_GetSysID", params);
  const Value& id = params[2].value;
  if (IsNull(id)) throw Error("存储过程G_GetSysID没有为" + table + "." + field + "返回新编号（@nID为NULL）");
  std::int64_t allocated = modes::ReadInteger(id);
  if (allocated < INT32_MIN || allocated > INT32_MAX) ThrowIdOutOfRange(table, field, allocated);
  return static_cast<int>(allocated);
}

// Table and column names are the steps' own constants; the value is bound, never pasted.
int LookupId(Connection& target, const std::string& table, const std::string& resultField,
             const std::string& keyField, std::string_view value) {
  return FirstId(target, "select " + resultField + " from " + table + " where " + keyField + "=?",
                 {std::string(value)}, resultField);
}

int LookupId(UpgradeContext& context, const std::string& table, const std::string& resultField,
             const std::string& keyField, std::string_view value) {
  int id = LookupId(context.target, table, resultField, keyField, value);
  // An empty name referred to nothing, so finding nothing for it loses no reference.
  if (id == 0 && !value.empty()) context.unresolvedLookups.Record(table + "." + keyField);
  return id;
}

GoodsSpecIds LookupGoodsSpec(Connection& target, std::string_view goodsNo, std::string_view specName) {
  GoodsSpecIds ids;
  Query query(target);
  query.SetSql("select GoodsID,bMultiSpec from G_Goods_GoodsList where GoodsNO=?", {std::string(goodsNo)});
  query.Open();
  if (query.IsEmpty()) return ids;
  ids.goodsId = AsId(query.FieldByName("GoodsID"));
  if (!query.FieldByName("bMultiSpec").AsBoolean()) return ids;
  ids.specId = FirstId(target, "select SpecID from G_Goods_GoodsSpec where GoodsID=? and SpecName=?",
                       {std::int64_t{ids.goodsId}, std::string(specName)}, "SpecID");
  return ids;
}

GoodsSpecIds LookupGoodsSpec(UpgradeContext& context, std::string_view goodsNo, std::string_view specName) {
  GoodsSpecIds ids = LookupGoodsSpec(context.target, goodsNo, specName);
  if (ids.goodsId == 0 && !goodsNo.empty()) context.unresolvedLookups.Record("G_Goods_GoodsList.GoodsNO");
  return ids;
}

int DefaultWarehouseId(UpgradeContext& context) {
  if (context.cachedWarehouseId > 0) return context.cachedWarehouseId;
  Query query(context.target);
  query.SetSql("select WarehouseID from G_Cfg_WareHouseList");
  query.Open();
  if (!query.IsEmpty()) context.cachedWarehouseId = AsId(query.FieldByName("WarehouseID"));
  return context.cachedWarehouseId;
}

int LookupPositionId(Connection& target, std::string_view name) {
  if (name.empty()) return 0;
  return FirstId(target, "select PositionsID from G_Cfg_PositionsList where PositionsName=?", {std::string(name)},
                 "PositionsID");
}

}  // namespace zv
