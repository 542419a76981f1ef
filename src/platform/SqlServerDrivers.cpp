/*
 * Returns a fixed list picked at compile time; nothing here checks that a driver is installed, so
 * a caller must expect missing ones.
 */
#include "platform/SqlServerDrivers.h"

namespace zv::platform {

std::vector<std::string> SqlServerDriverNames() {
#ifdef _WIN32
  return {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server", "ODBC Driver 13 for SQL Server",
          "ODBC Driver 11 for SQL Server", "SQL Server Native Client 11.0",  "SQL Server Native Client 10.0",
          "SQL Server",                    "FreeTDS"};
#else
  return {"FreeTDS"};
#endif
}

}  // namespace zv::platform
