/*
 * Gives a check its own target: the constructor builds a database in a new temporary folder and
 * rewrites the caller's settings to point there, and the destructor deletes the folder. The object
 * must therefore outlive whatever uses those settings.
 */
#include "upgrade/CheckDatabase.h"

#include <exception>
#include <string>
#include <system_error>

#include "platform/TemporaryFolder.h"
#include "targets/EmbeddedTarget.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/TargetAddress.h"

namespace zv {
namespace {

// Failures are ignored because this runs in the destructor and while another error is being
// reported. The path is empty when no folder was made.
void RemoveFolder(const std::filesystem::path& folder) {
  std::error_code ignored;
  if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace

CheckDatabase::CheckDatabase(UpgradeSettings& settings) {
  try {
    folder_ = platform::NewTemporaryFolder("zvupgrade-check-");
    std::string database = Utf8FromPath(folder_ / "zv30.db");
    CreateEmbeddedTarget(database, false);
    settings.server = EmbeddedTargetText(database);
    settings.login.clear();
    settings.password.clear();
    settings.database.clear();
    settings.picturesTo.clear();
    if (!settings.picturesFrom.empty()) {
      settings.picturesTo = Utf8FromPath(folder_ / "file");
      std::filesystem::create_directory(folder_ / "file");
    }
  } catch (const std::exception& e) {
    // A constructor that throws gets no destructor call, so the folder is removed here.
    RemoveFolder(folder_);
    throw Error(std::string("检查无法开始：在系统的临时文件夹中建立检查用的数据库失败。\n") + e.what() +
                "\n下一步：请让环境变量 TMPDIR 指向一个存在、可写、有空闲空间的文件夹"
                "（或不设 TMPDIR，使用 /tmp），再运行检查。");
  }
}

CheckDatabase::~CheckDatabase() { RemoveFolder(folder_); }

}  // namespace zv
