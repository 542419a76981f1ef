#pragma once

#include <string>

#include "upgrade/UpgradeSettings.h"

namespace zv {

// The settings the window does not show. They come from a settings file, each one
// overridable by an environment variable:
//   file: $ZVUPGRADE_CONFIG, else $XDG_CONFIG_HOME/zvupgrade/zvupgrade.ini,
//         else ~/.config/zvupgrade/zvupgrade.ini, on Windows %APPDATA%\zvupgrade\zvupgrade.ini
//         (absent: the defaults)
//   SourceDbPassword  (ZV_SOURCE_DB_PASSWORD)  the 2.3 file's database password, default "pelmur"
//   RegistryFile      (ZV_REGISTRY_FILE)       the INI file standing in for the 2.3
//                                              installation's registry key, default none
// and the window's boxes as they were at its last start (the passwords never):
//   Server, Login, Database, SourceFile, PicturesFrom, PicturesTo
struct AppSettings {
  // The window's boxes; empty: not remembered.
  struct Boxes {
    std::string server;
    std::string login;
    std::string database;
    std::string sourceFile;
    std::string picturesFrom;
    std::string picturesTo;
  };

  std::string sourceDbPassword = kUsualSourcePassword;
  std::string registryFile;
  Boxes boxes;

  static AppSettings Load();
  // Reads "key=value" lines of `path` over the defaults; a missing file changes nothing.
  static AppSettings LoadFile(const std::string& path);
  // Writes SourceDbPassword into the settings file, keeping its other lines. Throws
  // zv::Error when the file cannot be written.
  static void RememberSourceDbPassword(const std::string& password);
  // Writes the boxes into the settings file in the same way.
  static void RememberBoxes(const Boxes& boxes);
};

}  // namespace zv
