/*
 * Opens the Access source and picks the kind of 3.0 connection from the address that TargetOf
 * reads out of the settings. Each address type has its own lambda, so a new one needs a branch
 * here.
 */
#include "upgrade/StandardOpener.h"

#include <filesystem>

#include "access/AccessConnection.h"
#include "targets/OdbcTarget.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Error.h"
#include "toolkit/Overload.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/TargetAddress.h"

namespace zv {

std::unique_ptr<Connection> StandardOpener::OpenSource(const std::string& file, const std::string& password) {
  return std::make_unique<AccessConnection>(file, password);
}

std::unique_ptr<Connection> StandardOpener::OpenTarget(const UpgradeSettings& settings) {
  return std::visit(
      Overload{[](const EmbeddedAddress& embedded) -> std::unique_ptr<Connection> {
                 // Tested before connecting, so that a missing path or a folder ends in an Error
                 // naming the command that creates the database.
                 if (!std::filesystem::is_regular_file(PathFromUtf8(embedded.path))) {
                   throw Error("找不到内嵌的3.0数据库“" + embedded.path + "”（可用 zvupgrade init-target sqlite:路径 新建）");
                 }
                 return std::make_unique<SqliteConnection>(embedded.path);
               },
               [](const SqlServerAddress& server) { return OpenSqlServer(server); },
               [](const OdbcAddress& odbc) { return OpenOdbcTarget(odbc.connectionString); }},
      TargetOf(settings));
}

}  // namespace zv
