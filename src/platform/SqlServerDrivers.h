#pragma once

#include <string>
#include <vector>

namespace zv::platform {

// The names of the ODBC drivers for SQL Server this system is likely to have, the preferred
// first: on Windows Microsoft's (ODBC Driver 18, 17, then the old "SQL Server" every Windows
// carries) and FreeTDS last; elsewhere FreeTDS.
std::vector<std::string> SqlServerDriverNames();

}  // namespace zv::platform
