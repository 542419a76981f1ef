#pragma once

#include <string>
#include <string_view>

#include "upgrade/UpgradeSettings.h"

namespace zv {

// A connection-string value as typed, braced when it holds ";", "{", "}", "=" or edge blanks.
std::string ConnectionStringValue(std::string_view value);

// The ODBC (FreeTDS) connection string for the 3.0 SQL Server named by the settings;
// "." and "(local)" mean this machine.
std::string SqlServerConnectionString(const UpgradeSettings& settings);

// Connects to that server with a 10-second login time-out and never a login prompt, and
// hangs up again; throws Error with the driver's reason when the connection fails.
void ProbeSqlServer(const UpgradeSettings& settings);

}  // namespace zv
