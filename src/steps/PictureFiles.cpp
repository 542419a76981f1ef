#include "steps/PictureFiles.h"

#include <filesystem>
#include <optional>
#include <system_error>

namespace zv {
namespace {

namespace fs = std::filesystem;

// The name's path below a folder, or nullopt when it could reach outside it.
std::optional<fs::path> PathInsideFolder(std::string_view name) {
  if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  fs::path inside;
  while (!name.empty()) {
    std::size_t end = name.find_first_of("\\/");
    std::string_view part = name.substr(0, end);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") inside /= fs::path(part);
    name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
  }
  if (inside.empty()) return std::nullopt;
  return inside;
}

std::string SystemReason(const char* what, const std::error_code& error) {
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return std::string(what) + "：没有权限";
  }
  if (error == std::errc::no_space_on_device) return std::string(what) + "：磁盘空间不足";
  return std::string(what) + "：系统错误 " + std::to_string(error.value());
}

// Writes beside the place first, so the old file stays whole until the new one is.
std::string ReplaceFile(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::create_directories(to.parent_path(), error);
  if (error) return SystemReason("无法建立3.0图片子文件夹", error);
  fs::path temporary = to.parent_path() / ("." + to.filename().string() + ".copying");
  fs::copy_file(from, temporary, fs::copy_options::overwrite_existing, error);
  if (!error) fs::rename(temporary, to, error);
  if (!error) return {};
  std::error_code ignored;
  fs::remove(temporary, ignored);
  return SystemReason("复制失败", error);
}

}  // namespace

std::string CopyPictureFile(const std::string& fromFolder, const std::string& toFolder, std::string_view name) {
  std::optional<fs::path> inside = PathInsideFolder(name);
  if (!inside) return name.empty() ? "文件名为空" : "文件名指向图片文件夹之外，已拒绝";
  std::error_code error;
  fs::path from = fs::path(fromFolder) / *inside;
  if (!fs::is_regular_file(from, error)) return "2.3图片文件夹中没有此文件";
  if (!fs::is_directory(toFolder, error)) return "3.0图片文件夹不存在";
  return ReplaceFile(from, fs::path(toFolder) / *inside);
}

}  // namespace zv
