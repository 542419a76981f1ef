/*
 * Loads the settings from an INI-like file and writes chosen ones back into it. Load reads the
 * file first and then lets environment variables replace two of the values. Both Remember
 * functions go through WriteEntries, which rewrites the whole file with the named keys replaced
 * and the other lines kept. One table of keys and member pointers serves reading and writing of
 * the boxes, so a new box needs its key there.
 */
#include "app/AppSettings.h"

#include <algorithm>
#include <fstream>
#include <utility>
#include <vector>
#include <sstream>

#include "platform/Environment.h"
#include "platform/HomeFolder.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"

namespace zv {
namespace {

// Carriage returns count as blanks, so a file with Windows line ends reads the same.
std::string Trim(const std::string& text) {
  auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The environment variable wins over the usual folder. An empty result means no folder is known,
// which WriteEntries reports as an error.
std::string SettingsFilePath() {
  if (auto path = platform::EnvironmentVariable("ZVUPGRADE_CONFIG")) return *path;
  std::filesystem::path folder = SettingsFolder();
  return folder.empty() ? "" : Utf8FromPath(folder / "zvupgrade" / "zvupgrade.ini");
}

void Override(std::string& value, const char* variable) {
  if (auto text = platform::EnvironmentVariable(variable)) value = *text;
}

using Entries = std::vector<std::pair<const char*, std::string>>;

using Boxes = AppSettings::Boxes;

// The settings file's key of each box.
constexpr std::pair<const char*, std::string Boxes::*> kBoxKeys[] = {
    {"Server", &Boxes::server},         {"Login", &Boxes::login},
    {"Database", &Boxes::database},     {"SourceFile", &Boxes::sourceFile},
    {"PicturesFrom", &Boxes::picturesFrom}, {"PicturesTo", &Boxes::picturesTo},
};

Entries BoxEntries(const Boxes& boxes) {
  Entries entries;
  for (const auto& [key, box] : kBoxKeys) entries.emplace_back(key, boxes.*box);
  return entries;
}

bool Named(const Entries& entries, const std::string& key) {
  return std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return key == entry.first; });
}

// Sets `entries` in the settings file, keeping its other lines; the file is readable by its
// owner alone, as it may hold a password.
void WriteEntries(const Entries& entries) {
  // One setting a line: a line break in a value would write settings of its own.
  for (const auto& [key, value] : entries) {
    // The length 3 is needed to get the zero character into the set; without it the literal would
    // end there. The check runs before the file is touched, so a refused value leaves it as it
    // was.
    if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
      throw Error(std::string(key) == "SourceDbPassword" ? "密码中有换行，不能记在设置文件中"
                                                          : std::string(key) + " 中有换行，不能记在设置文件中");
    }
  }
  std::string path = SettingsFilePath();
  if (path.empty()) throw Error("找不到存放设置文件的文件夹");
  // The old lines must be held in memory before the file is truncated below. A missing file simply
  // yields none.
  std::ifstream old(PathFromUtf8(path));
  std::ostringstream kept;
  for (std::string line; std::getline(old, line);) {
    // Every line with a replaced key goes, repeated ones too, and the new entry is appended at the
    // end. A line "#Server=x" stays, since its key is "#Server".
    if (!Named(entries, Trim(line.substr(0, line.find('='))))) kept << line << "\n";
  }
  old.close();
  std::error_code ignored;
  // A failure here is not reported on the spot; it shows when the file cannot be written.
  std::filesystem::create_directories(PathFromUtf8(path).parent_path(), ignored);
  // Readable by the owner alone before anything goes in.
  std::ofstream(PathFromUtf8(path), std::ios::app).close();
  std::filesystem::permissions(PathFromUtf8(path), std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               ignored);
  // Truncating reuses the existing file, so the permissions set above stay in force.
  std::ofstream file(PathFromUtf8(path), std::ios::trunc);
  file << kept.str();
  for (const auto& [key, value] : entries) file << key << "=" << value << "\n";
  // The flush brings out write errors, such as a full disk, that would otherwise go unnoticed when
  // the stream is destroyed.
  if (!(file && file.flush())) throw Error("无法写入设置文件 " + path);
}

}  // namespace

AppSettings AppSettings::LoadFile(const std::string& path) {
  AppSettings settings;
  std::ifstream file(PathFromUtf8(path));
  std::string line;
  while (std::getline(file, line)) {
    // Only the first "=" divides the line, so "Server = a=b" gives the value "a=b". When a key is
    // repeated, the last line wins.
    auto equals = line.find('=');
    std::string key = Trim(line.substr(0, equals));
    if (equals == std::string::npos || key.empty() || key[0] == '#' || key[0] == ';') continue;
    std::string value = Trim(line.substr(equals + 1));
    if (key == "SourceDbPassword") settings.sourceDbPassword = value;
    if (key == "RegistryFile") settings.registryFile = value;
    for (const auto& [boxKey, box] : kBoxKeys) {
      if (key == boxKey) settings.boxes.*box = value;
    }
  }
  return settings;
}

void AppSettings::RememberSourceDbPassword(const std::string& password) {
  WriteEntries({{"SourceDbPassword", password}});
}

void AppSettings::RememberBoxes(const Boxes& boxes) { WriteEntries(BoxEntries(boxes)); }

AppSettings AppSettings::Load() {
  AppSettings settings = LoadFile(SettingsFilePath());
  Override(settings.sourceDbPassword, "ZV_SOURCE_DB_PASSWORD");
  Override(settings.registryFile, "ZV_REGISTRY_FILE");
  return settings;
}

}  // namespace zv
