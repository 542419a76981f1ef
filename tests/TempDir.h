#pragma once

#include <filesystem>
#include <string>

#include "platform/TemporaryFolder.h"
#include "toolkit/Utf8Path.h"

// A fresh folder under the system's temporary folder, removed with its contents.
class TempDir {
 public:
  TempDir() : path_(zv::platform::NewTemporaryFolder("zvtest-")) {}
  ~TempDir() { std::filesystem::remove_all(path_); }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The UTF-8 path of `name` (one or more parts) in the folder.
  std::string File(const std::string& name) const { return zv::Utf8FromPath(path_ / zv::PathFromUtf8(name)); }

 private:
  std::filesystem::path path_;
};
