#include "upgrade/StandardOpener.h"

#include <filesystem>

#include "access/AccessConnection.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"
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
    if (!std::filesystem::is_regular_file(PathFromUtf8(path))) {
      throw Error("找不到内嵌的3.0数据库“" + path + "”（可用 zvupgrade init-target sqlite:路径 新建）");
    }
    return std::make_unique<SqliteConnection>(path);
  }
  return OpenSqlServer({settings.server, settings.login, settings.password, settings.database});
}

}  // namespace zv
