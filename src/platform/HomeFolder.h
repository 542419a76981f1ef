#pragma once

#include <filesystem>

namespace zv {

// The user's home folder (on Windows the profile folder); empty when the environment
// names none.
std::filesystem::path HomeFolder();

// Where the user's settings of programs live: on Windows %APPDATA%, elsewhere
// $XDG_CONFIG_HOME or ~/.config; empty when the environment names none.
std::filesystem::path SettingsFolder();

}  // namespace zv
