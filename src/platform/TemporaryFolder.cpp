#include "platform/TemporaryFolder.h"

#ifdef _WIN32
#include <windows.h>

#include <random>
#else
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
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

namespace {

// Why the temporary folder refused, for the user.
std::string Reason(const std::error_code& error) {
  if (error == std::errc::no_such_file_or_directory) return "文件夹不存在";
  if (error == std::errc::not_a_directory) return "不是文件夹";
  if (error == std::errc::permission_denied || error == std::errc::read_only_file_system) return "不可写";
  if (error == std::errc::no_space_on_device) return "磁盘空间不足";
  return "系统错误 " + std::to_string(error.value());
}

}  // namespace

// The folder TMPDIR names, else /tmp.
std::filesystem::path NewTemporaryFolder(std::string_view prefix) {
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path(error);
  std::string pattern = (base / prefix).string() + "XXXXXX";
  if (!error && mkdtemp(pattern.data())) return pattern;
  if (!error) error = {errno, std::generic_category()};
  const char* named = std::getenv("TMPDIR");
  std::string folder = named ? std::string("TMPDIR=“") + named + "”" : "/tmp";
  throw Error("无法建立临时文件夹：" + folder + "，" + Reason(error));
}

#endif

}  // namespace zv::platform
