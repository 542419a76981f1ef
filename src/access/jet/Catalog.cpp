#include "access/jet/Catalog.h"

#include "access/jet/TableReader.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv::jet {
namespace {

constexpr const char* kCatalogName = "MSysObjects";
constexpr std::int64_t kLocalTable = 1;
constexpr std::int64_t kTypeMask = 0x7F;
constexpr std::uint32_t kSystemOrHidden = 0x80000002;
constexpr std::uint32_t kPageMask = 0x00FFFFFF;

std::size_t ColumnIndex(const TableInfo& info, const std::string& name) {
  for (std::size_t i = 0; i < info.columns.size(); ++i) {
    if (SameName(info.columns[i].name, name)) return i;
  }
  throw Error("Access文件已损坏：目录表 " + std::string(kCatalogName) + " 没有列 " + name);
}

std::int64_t Number(const Value& value) {
  const auto* number = std::get_if<std::int64_t>(&value);
  return number ? *number : 0;
}

}  // namespace

std::vector<CatalogTable> ReadCatalog(const std::shared_ptr<const PageFile>& file, unsigned codePage) {
  TableReader catalog(file, ReadTableDefinition(*file, kCatalogPage, kCatalogName, codePage), codePage);
  const TableInfo& info = catalog.Info();
  const std::size_t id = ColumnIndex(info, "Id"), name = ColumnIndex(info, "Name");
  const std::size_t type = ColumnIndex(info, "Type"), flags = ColumnIndex(info, "Flags");
  std::vector<bool> read(info.columns.size(), false);
  read[id] = read[name] = read[type] = read[flags] = true;
  std::vector<CatalogTable> tables;
  Row row;
  while (catalog.Next(read, row)) {
    const auto* text = std::get_if<std::string>(&row[name]);
    const auto objectFlags = static_cast<std::uint32_t>(Number(row[flags]));
    if (!text || (Number(row[type]) & kTypeMask) != kLocalTable || (objectFlags & kSystemOrHidden) != 0) continue;
    tables.push_back({*text, static_cast<std::uint32_t>(Number(row[id])) & kPageMask});
  }
  return tables;
}

}  // namespace zv::jet
