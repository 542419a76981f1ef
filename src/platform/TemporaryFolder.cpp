#include "platform/TemporaryFolder.h"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <unistd.h>
#endif

#include <string>

#include "toolkit/Error.h"

namespace zv::platform {

#ifdef _WIN32

// The user's own temporary folder (under the profile) keeps others out; a folder of the
// same name already there is never taken over.
std::filesystem::path NewTemporaryFolder(std::string_view prefix) {
  std::filesystem::path base = std::filesystem::temp_directory_path();
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::wstring name(prefix.begin(), prefix.end());
    name += std::to_wstring(random()) + std::to_wstring(random());
    std::filesystem::path folder = base / name;
    if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  throw Error("无法建立临时文件夹：" + std::string(prefix));
}

#else

std::filesystem::path NewTemporaryFolder(std::string_view prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
  if (!mkdtemp(pattern.data())) throw Error("无法建立临时文件夹：" + pattern);
  return pattern;
}

#endif

}  // namespace zv::platform
