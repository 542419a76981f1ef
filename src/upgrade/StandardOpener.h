#pragma once

#include "upgrade/ConnectionOpener.h"

namespace zv {

// The real databases: the 2.3 Access file through the Jet reader;
// as 3.0 target the embedded database when the server reads "sqlite:PATH", any ODBC
// database when it reads "odbc:CONNECTION-STRING", else SQL Server.
class StandardOpener : public ConnectionOpener {
 public:
  std::unique_ptr<Connection> OpenSource(const std::string& file, const std::string& password) override;
  std::unique_ptr<Connection> OpenTarget(const UpgradeSettings& settings) override;
};

}  // namespace zv
