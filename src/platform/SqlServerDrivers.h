#pragma once

#include <string>
#include <vector>

namespace zv::platform {

// The names of the ODBC drivers for SQL Server this system may have, in the order they are
// tried: on Windows Microsoft's, newest first, down to the old "SQL Server" every Windows
// carries (the setups of SQL Server 2008 to 2017 install Native Client 10 and 11 and ODBC
// Driver 11 and 13), then FreeTDS; elsewhere FreeTDS.
std::vector<std::string> SqlServerDriverNames();

}  // namespace zv::platform
