#pragma once

#include <memory>
#include <string>

#include "toolkit/Connection.h"
#include "upgrade/UpgradeSettings.h"

namespace zv {

// Opens the two databases of a run; each failure is an exception whose message says why.
class ConnectionOpener {
 public:
  virtual ~ConnectionOpener() = default;
  // The 2.3 Access file, read-only, with its database password.
  virtual std::unique_ptr<Connection> OpenSource(const std::string& file, const std::string& password) = 0;
  // The 3.0 database named by the settings (server, login, password, database).
  virtual std::unique_ptr<Connection> OpenTarget(const UpgradeSettings& settings) = 0;
};

}  // namespace zv
