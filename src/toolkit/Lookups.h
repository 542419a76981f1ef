#pragma once

#include <string>
#include <string_view>

#include "toolkit/Connection.h"
#include "toolkit/Field.h"
#include "toolkit/UpgradeContext.h"

// Id allocation and the lookups several steps share. A lookup that finds nothing yields 0.
namespace zv {

// `column` of the first row of `table` that meets every condition (texts compare as the 3.0
// server compares them), or 0 when no row does (or it holds NULL).
int FirstMatchingId(Connection& target, const std::string& table, const std::string& column,
                    const std::vector<ColumnEquals>& conditions);

// An id column of the current row as the 32-bit number the 3.0 columns hold; a FieldError
// naming the table and column when it lies beyond.
int ReadId(Field field);


// A new id for the table's id column from the 3.0 procedure G_GetSysID.
int AllocateSysId(Connection& target, const std::string& table, const std::string& field);
// The same for a step that takes one id for each record of the table it reads: where the
// target answers several in one exchange, the ids of the records to come are taken with
// the first, in the order G_GetSysID hands them out, so that a complete run uses them all.
int AllocateSysId(UpgradeContext& context, const std::string& table, const std::string& field);

// resultField of the first row whose keyField equals value; 0 when none (or NULL).
int LookupId(Connection& target, const std::string& table, const std::string& resultField,
             const std::string& keyField, std::string_view value);

// A name 3.0 lacks for a 3.0 column ("table.keyField"), counted in the context's unresolved
// lookups by column and by the name itself.
void RecordMissingName(UpgradeContext& context, const std::string& column, std::string_view name);

// The same, counting a miss for a non-empty value in the context's unresolved lookups.
int LookupId(UpgradeContext& context, const std::string& table, const std::string& resultField,
             const std::string& keyField, std::string_view value);

struct GoodsSpecIds {
  int goodsId = 0;
  int specId = 0;
};

// The goods item with that number and, when it has specs, its spec of that name.
GoodsSpecIds LookupGoodsSpec(Connection& target, std::string_view goodsNo, std::string_view specName);

// The same, counting a goods number that finds no goods among the unresolved lookups.
GoodsSpecIds LookupGoodsSpec(UpgradeContext& context, std::string_view goodsNo, std::string_view specName);

// The first warehouse's id, cached in the context once above 0.
int DefaultWarehouseId(UpgradeContext& context);

// The shelf position of that name; 0 for an empty name without asking the database.
int LookupPositionId(Connection& target, std::string_view name);

}  // namespace zv
