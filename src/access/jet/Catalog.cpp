/*
 * Picks the user tables out of the catalog by walking it with the same reader that serves other
 * tables, which works because the catalog's own definition sits on a fixed page.
 */
#include "access/jet/Catalog.h"

#include "access/jet/TableReader.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv::jet {
namespace {

std::size_t ColumnIndex(const TableInfo& info, const std::string& name) {
  for (std::size_t i = 0; i < info.columns.size(); ++i) {
    if (SameName(info.columns[i].name, name)) return i;
  }
  throw Error("Access文件已损坏：目录表 " + std::string(catalog::kName) + " 没有列 " + name);
}

// Null or a value of another type counts as 0, so a row without a Type is no local table and one
// without Flags is not taken as hidden.
std::int64_t Number(const Value& value) {
  const auto* number = std::get_if<std::int64_t>(&value);
  return number ? *number : 0;
}

}  // namespace

std::vector<CatalogTable> ReadCatalog(const std::shared_ptr<const PageFile>& file) {
  TableReader objects(file, ReadTableDefinition(*file, catalog::kPage, catalog::kName));
  const TableInfo& info = objects.Info();
  const std::size_t id = ColumnIndex(info, "Id"), name = ColumnIndex(info, "Name");
  const std::size_t type = ColumnIndex(info, "Type"), flags = ColumnIndex(info, "Flags");
  std::vector<bool> read(info.columns.size(), false);
  read[id] = read[name] = read[type] = read[flags] = true;
  std::vector<CatalogTable> tables;
  Row row;
  while (objects.Next(read, row)) {
    const auto* text = std::get_if<std::string>(&row[name]);
    // The cast brings back the top flag bit of a negative number: -2147483648 becomes 0x80000000.
    const auto objectFlags = static_cast<std::uint32_t>(Number(row[flags]));
    const bool localTable = (Number(row[type]) & catalog::kTypeMask) == catalog::kLocalTable;
    if (!text || !localTable || (objectFlags & catalog::kSystemOrHidden) != 0) continue;
    // Drops the top byte of Id: 0x01000005 gives page 5.
    tables.push_back({*text, static_cast<std::uint32_t>(Number(row[id])) & catalog::kIdPage});
  }
  return tables;
}

}  // namespace zv::jet
