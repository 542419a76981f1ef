#include "app/AppSettings.h"

#include <fstream>
#include <sstream>

#include "platform/Environment.h"
#include "platform/HomeFolder.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"

namespace zv {
namespace {

std::string Trim(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string SettingsFilePath() {
  if (auto path = platform::EnvironmentVariable("ZVUPGRADE_CONFIG")) return *path;
  std::filesystem::path folder = SettingsFolder();
  return folder.empty() ? "" : Utf8FromPath(folder / "zvupgrade" / "zvupgrade.ini");
}

void Override(std::string& value, const char* variable) {
  if (auto text = platform::EnvironmentVariable(variable)) value = *text;
}

}  // namespace

AppSettings AppSettings::LoadFile(const std::string& path) {
  AppSettings settings;
  std::ifstream file(PathFromUtf8(path));
  std::string line;
  while (std::getline(file, line)) {
    auto equals = line.find('=');
    std::string key = Trim(line.substr(0, equals));
    if (equals == std::string::npos || key.empty() || key[0] == '#' || key[0] == ';') continue;
    std::string value = Trim(line.substr(equals + 1));
    if (key == "SourceDbPassword") settings.sourceDbPassword = value;
    if (key == "RegistryFile") settings.registryFile = value;
  }
  return settings;
}

void AppSettings::RememberSourceDbPassword(const std::string& password) {
  // One setting a line: a line break in the password would write settings of its own.
  if (password.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw Error("密码中有换行，不能记在设置文件中");
  }
  std::string path = SettingsFilePath();
  if (path.empty()) throw Error("找不到存放设置文件的文件夹");
  std::ifstream old(PathFromUtf8(path));
  std::ostringstream kept;
  for (std::string line; std::getline(old, line);) {
    if (Trim(line.substr(0, line.find('='))) != "SourceDbPassword") kept << line << "\n";
  }
  old.close();
  std::error_code ignored;
  std::filesystem::create_directories(PathFromUtf8(path).parent_path(), ignored);
  // Readable by the owner alone before the password goes in.
  std::ofstream(PathFromUtf8(path), std::ios::app).close();
  std::filesystem::permissions(PathFromUtf8(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ignored);
  std::ofstream file(PathFromUtf8(path), std::ios::trunc);
  if (!(file << kept.str() << "SourceDbPassword=" << password << "\n" && file.flush())) {
    throw Error("无法写入设置文件 " + path);
  }
}

AppSettings AppSettings::Load() {
  AppSettings settings = LoadFile(SettingsFilePath());
  Override(settings.sourceDbPassword, "ZV_SOURCE_DB_PASSWORD");
  Override(settings.registryFile, "ZV_REGISTRY_FILE");
  return settings;
}

}  // namespace zv
