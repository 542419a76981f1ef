#pragma once

#include "upgrade/ConnectionOpener.h"

namespace zv {

// Whether this build holds the Access reader; without it no 2.3 file can be read.
bool AccessReaderBuilt();
inline constexpr const char* kNoAccessReader =
    "这个版本不含Access读取程序，无法读取2.3文件：check 和 run 请用含读取程序的版本（Linux版）；"
    "init-target 可以照常使用";

// The real databases: the 2.3 Access file through libmdb (where the build holds the reader);
// as 3.0 target the embedded database when the server reads "sqlite:PATH", else SQL Server.
class StandardOpener : public ConnectionOpener {
 public:
  std::unique_ptr<Connection> OpenSource(const std::string& file, const std::string& password) override;
  std::unique_ptr<Connection> OpenTarget(const UpgradeSettings& settings) override;
};

}  // namespace zv
