#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zv {

// The defaults the 2.3 installation's registry key gives the window.
class RegistryDefaults {
 public:
  virtual ~RegistryDefaults() = default;
  // The 2.3 database file of an installed version 2.3, which is marked as being upgraded;
  // nothing when the installation is absent, unreadable or of another version.
  virtual std::optional<std::string> TakeSourceFile() = 0;
};

// The database file beside the installation's "Path": its folder part (up to and including
// the last "\" or ":") followed by "db23.mdb".
std::string SourceFileFromInstallPath(std::string_view path);

}  // namespace zv
