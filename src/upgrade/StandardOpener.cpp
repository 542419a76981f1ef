#include "upgrade/StandardOpener.h"

#include <filesystem>

#include "access/AccessConnection.h"
#include "toolkit/Error.h"
#include "targets/SqliteConnection.h"
#include "targets/SqlServerTarget.h"

namespace zv {

constexpr std::string_view kEmbeddedPrefix = "sqlite:";

std::unique_ptr<Connection> StandardOpener::OpenSource(const std::string& file, const std::string& password) {
  return std::make_unique<AccessConnection>(file, password);
}

std::unique_ptr<Connection> StandardOpener::OpenTarget(const UpgradeSettings& settings) {
  if (settings.server.starts_with(kEmbeddedPrefix)) {
    std::string path = settings.server.substr(kEmbeddedPrefix.size());
    if (!std::filesystem::is_regular_file(path)) {
      throw Error("找不到内嵌的3.0数据库“" + path + "”（可用 zvupgrade init-target sqlite:路径 新建）");
    }
    return std::make_unique<SqliteConnection>(path);
  }
  ProbeSqlServer(settings);
  throw Error("SQL Server \"" + settings.server + "\" answers, but this version writes only into an embedded 3.0 "
              "database (sqlite:PATH)");
}

}  // namespace zv
