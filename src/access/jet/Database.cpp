/*
 * Opens an Access file, checks its header and password, and hands out readers for its user tables.
 * The catalog is read once, on construction; a table's definition is read anew each time the table
 * is opened. Damage met in either is rethrown as an Error that says what was being read.
 */
#include "access/jet/Database.h"

#include "access/jet/Damaged.h"
#include "access/jet/WrongPasswordError.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv::jet {
namespace {

// The window's 密码 box is the SQL Server's; the 2.3 file has a password of its own.
constexpr const char* kWrongPassword =
    "2.3数据文件的数据库密码不对。它是2.3数据文件自己的密码，不是窗口中“密码”框里的SQL Server密码";

std::shared_ptr<const PageFile> OpenFile(const std::string& path, const std::string& password) {
  auto file = std::make_shared<const PageFile>(path);
  const Header& header = file->FileHeader();
  if (header.pagesEncrypted) throw Error("该Access文件已加密，请先在Access中解密");
  // A file without a password opens whatever password was given.
  if (!header.password.empty() && header.password != password) throw WrongPasswordError(kWrongPassword);
  return file;
}

}  // namespace

// file_ is declared before tables_ and set first, so the catalog read has an open file; errors
// from OpenFile arise outside the try and reach the caller unchanged.
Database::Database(const std::string& path, const std::string& password) : file_(OpenFile(path, password)) {
  try {
    tables_ = ReadCatalog(file_);
  } catch (const Damaged& damage) {
    throw Error(std::string("Access文件已损坏：无法读取其中的表目录：") + damage.what() +
                "。请先在Access中对该文件执行“压缩和修复数据库”，再重新升级");
  }
}

std::vector<std::string> Database::TableNames() const {
  std::vector<std::string> names;
  for (const CatalogTable& table : tables_) names.push_back(table.name);
  return names;
}

std::unique_ptr<TableReader> Database::OpenTable(const std::string& name) const {
  for (const CatalogTable& table : tables_) {
    if (!SameName(table.name, name)) continue;
    try {
      return std::make_unique<TableReader>(file_, ReadTableDefinition(*file_, table.page, table.name));
    } catch (const Damaged& damage) {
      throw Error("Access文件已损坏：" + table.name + " 的表定义：" + damage.what() +
                  "。请先在Access中对该文件执行“压缩和修复数据库”，再重新升级");
    }
  }
  throw Error("Access文件中没有这个表：" + name);
}

}  // namespace zv::jet
