#include "toolkit/FileStamp.h"

#include <chrono>
#include <ctime>

#include "toolkit/Utf8Path.h"

namespace zv {

FileStamp FileStamp::Of(const std::string& path) {
  std::error_code sizeError, timeError;
  std::filesystem::path file = PathFromUtf8(path);
  FileStamp stamp{std::filesystem::file_size(file, sizeError), std::filesystem::last_write_time(file, timeError)};
  return sizeError || timeError ? FileStamp{} : stamp;
}

std::string FileStamp::Describe() const {
  if (*this == FileStamp{}) return "无法读取";
  std::time_t time = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(modified)));
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&time));
  return std::to_string(size) + " 字节，修改于 " + text;
}

}  // namespace zv
