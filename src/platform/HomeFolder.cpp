/*
 * Takes the folders from environment variables at each call and does not check that they exist.
 */
#include "platform/HomeFolder.h"

#include <cstdlib>

namespace zv {

#ifdef _WIN32

std::filesystem::path HomeFolder() {
  const wchar_t* home = _wgetenv(L"USERPROFILE");
  return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path SettingsFolder() {
  const wchar_t* appData = _wgetenv(L"APPDATA");
  return appData && *appData ? std::filesystem::path(appData) : std::filesystem::path();
}

#else

std::filesystem::path HomeFolder() {
  const char* home = std::getenv("HOME");
  return home ? std::filesystem::path(home) : std::filesystem::path();
}

std::filesystem::path SettingsFolder() {
  // An empty XDG_CONFIG_HOME counts as unset and falls through to HOME: with HOME=/home/u the
  // answer is /home/u/.config.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) return config;
  const char* home = std::getenv("HOME");
  return home ? std::filesystem::path(home) / ".config" : std::filesystem::path();
}

#endif

}  // namespace zv
