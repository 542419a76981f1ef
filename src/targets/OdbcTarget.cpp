#include "targets/OdbcTarget.h"

#include "targets/OdbcConnection.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

// The dialect of the database reached; any other than the two 3.0 speaks is refused before
// anything is changed.
const SqlDialect& ChooseDialect(const std::string& dbmsName) {
  if (const SqlDialect* spoken = DialectOfDbms(dbmsName)) return *spoken;
  throw TargetError("连接到的数据库是“" + dbmsName +
                    "”，不是3.0版本所用的SQL Server，也不是内嵌的3.0数据库（SQLite）：请检查 odbc: 后的连接字符串"
                    "（DSN 或 Driver）是否指向3.0版本数据库");
}

}  // namespace

const SqlDialect* DialectOfDbms(std::string_view dbmsName) {
  if (dbmsName.starts_with("Microsoft SQL Server")) return &SqlServerDialect();
  if (AsciiLower(dbmsName).starts_with("sqlite")) return &EmbeddedDialect();
  return nullptr;
}

std::unique_ptr<Connection> OpenOdbcTarget(const std::string& connectionString) {
  return std::make_unique<OdbcConnection>(connectionString, ChooseDialect);
}

}  // namespace zv
