/*
 * Checks a picture's name as text, then walks both folders part by part and copies the file,
 * turning a failure into a message for the user. One error code runs through the steps and is
 * tested before the next one starts. The source side is walked first, so a missing source folder
 * leaves no new subfolders on the target side.
 */
#include "steps/PictureFiles.h"

#include <optional>
#include <system_error>
#include <vector>

#include "platform/SafeFolder.h"

namespace zv {
namespace {

using Parts = std::vector<std::string>;

// The name's parts below a folder, or nullopt when it could reach outside it.
std::optional<Parts> PartsInsideFolder(std::string_view name) {
  // A ':' is refused at any position, which covers drives such as "C:" and, on Windows, named
  // streams.
  if (name.empty() || name.front() == '\\' || name.front() == '/' || name.find(':') != std::string_view::npos) {
    return std::nullopt;
  }
  Parts inside;
  while (!name.empty()) {
    std::size_t end = name.find_first_of("\\/");
    std::string_view part = name.substr(0, end);
    if (part == "..") return std::nullopt;
    // Empty and "." parts drop out: "a//./b.jpg" gives a and b.jpg.
    if (!part.empty() && part != ".") inside.emplace_back(part);
    name = end == std::string_view::npos ? std::string_view() : name.substr(end + 1);
  }
  if (inside.empty()) return std::nullopt;
  return inside;
}

std::string SystemReason(const char* what, const std::error_code& error) {
  if (error == std::errc::too_many_symbolic_link_levels) return "经过符号链接，已拒绝";
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted) {
    return std::string(what) + "：没有权限";
  }
  if (error == std::errc::no_space_on_device) return std::string(what) + "：磁盘空间不足";
  return std::string(what) + "：系统错误 " + std::to_string(error.value());
}

// The folder holding the last part of the name, walked down part by part, never through a
// link; on the 3.0 side missing folders are created.
SafeFolder FolderOf(SafeFolder folder, const Parts& parts, bool create, std::error_code& error) {
  // Stops before the last part, the file's own name, so "b.jpg" gives back the folder passed in.
  // An error already set by opening that folder skips the walk.
  for (std::size_t i = 0; i + 1 < parts.size() && !error; ++i) folder = folder.Subfolder(parts[i], create, error);
  return folder;
}

}  // namespace

std::string CopyPictureFile(const std::string& fromFolder, const std::string& toFolder, std::string_view name) {
  std::optional<Parts> inside = PartsInsideFolder(name);
  if (!inside) return name.empty() ? "文件名为空" : "文件名指向图片文件夹之外，已拒绝";
  std::error_code error;
  SafeFolder from = FolderOf(SafeFolder(fromFolder, error), *inside, false, error);
  // Tested before the general case, which would report a link as a missing file.
  if (error == std::errc::too_many_symbolic_link_levels) return SystemReason("", error);
  if (error) return "2.3图片文件夹中没有此文件";
  SafeFolder to(toFolder, error);
  if (error) return "3.0图片文件夹不存在";
  to = FolderOf(std::move(to), *inside, true, error);
  if (error) return SystemReason("无法建立3.0图片子文件夹", error);
  to.CopyFileFrom(from, inside->back(), error);
  // A file absent from an existing folder shows only here, after the target subfolders were made.
  if (error == std::errc::no_such_file_or_directory) return "2.3图片文件夹中没有此文件";
  if (error == std::errc::operation_not_supported) return "2.3图片文件夹中的此文件不是普通文件，已拒绝";
  if (error) return SystemReason("复制失败", error);
  return {};
}

}  // namespace zv
