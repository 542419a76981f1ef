#include "platform/VirtualStore.h"

#include <filesystem>

#include "platform/Environment.h"
#include "toolkit/Utf8Path.h"

namespace zv::platform {

// Only Windows sets LOCALAPPDATA; elsewhere a test may, which is why the body is one for all.
std::optional<std::string> VirtualStoreCopy(const std::string& file) {
  std::optional<std::string> localAppData = EnvironmentVariable("LOCALAPPDATA");
  if (!localAppData || localAppData->empty()) return std::nullopt;
  std::error_code error;
  std::filesystem::path chosen = std::filesystem::absolute(PathFromUtf8(file), error);
  if (error) return std::nullopt;
  std::filesystem::path copy = PathFromUtf8(*localAppData) / "VirtualStore" / chosen.relative_path();
  if (!std::filesystem::is_regular_file(copy, error)) return std::nullopt;
  return Utf8FromPath(copy);
}

}  // namespace zv::platform
