/*
 * Learns what a new 3.0 database looks like by running the embedded schema script in an in-memory
 * SQLite database and reading back its tables. FreshTargetTables keeps the result, keyed by
 * lower-case name, for later calls.
 */
#include "upgrade/FreshTarget.h"

#include "targets/EmbeddedSchemaText.h"
#include "targets/SqliteConnection.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"

namespace zv {
namespace {

std::map<std::string, FreshTable> ReadFreshTables() {
  SqliteConnection fresh(":memory:", true);
  fresh.RunScript(kEmbeddedSchemaText);
  std::map<std::string, FreshTable> tables;
  for (const Row& row : fresh.Select("select name from sqlite_master where type = 'table'").rows) {
    FreshTable table{modes::ReadString(row[0]), {}, 0};
    for (const ColumnInfo& column : fresh.Table(table.name).columns) table.columns.push_back(column.name);
    ResultSet count = fresh.Select("select count(*) from " + QuoteIdentifier(table.name));
    // Nothing but the script has written here, so every row counted is a preset one.
    table.presetRows = modes::ReadInteger(count.rows.at(0).at(0));
    tables.emplace(AsciiLower(table.name), std::move(table));
  }
  return tables;
}

}  // namespace

const std::map<std::string, FreshTable>& FreshTargetTables() {
  // Built on the first call only; if that throws, the next call tries again.
  static const std::map<std::string, FreshTable> tables = ReadFreshTables();
  return tables;
}

}  // namespace zv
