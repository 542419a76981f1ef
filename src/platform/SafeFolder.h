#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zv {

// A folder opened so that nothing below it is reached through a symbolic link: each part
// of a name is opened without following links (on Windows: no reparse point, junctions
// among them), and files are written only as new files under unpredictable names, then
// renamed into place. Paths and names are UTF-8. A link met on the way fails with
// std::errc::too_many_symbolic_link_levels; something that is no regular file where a
// file is read, with std::errc::operation_not_supported.
class SafeFolder {
 public:
  // The folder at `path` (links in the path as the user gave it count as given).
  SafeFolder(const std::string& path, std::error_code& error);
  ~SafeFolder();
  SafeFolder(SafeFolder&& other) noexcept;
  SafeFolder(const SafeFolder&) = delete;
  SafeFolder& operator=(const SafeFolder&) = delete;
  SafeFolder& operator=(SafeFolder&& other) noexcept;

  // The subfolder `name` (one part of a path), created first when missing and `create`.
  SafeFolder Subfolder(const std::string& name, bool create, std::error_code& error) const;
  // Copies the regular file `name` of `from` to `name` here: written beside its place and
  // renamed over it, so the old file stays whole until the new one is.
  void CopyFileFrom(const SafeFolder& from, const std::string& name, std::error_code& error) const;
  // Writes `bytes` as the new file `name`: beside its place under an unpredictable name,
  // then given its name only when whole and only while nothing stands there, not even a
  // dangling link; std::errc::file_exists when something does. A failed write leaves nothing.
  void CreateNewFile(const std::string& name, std::string_view bytes, std::error_code& error) const;

 private:
  SafeFolder(std::intptr_t handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}

  std::intptr_t handle_ = -1;
  // Windows opens names by path: the folder's handle, held without leave to delete or
  // rename, keeps the path leading to the same folder.
  std::filesystem::path path_;
};

}  // namespace zv
