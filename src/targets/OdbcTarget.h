#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "targets/SqlDialect.h"
#include "toolkit/Connection.h"

namespace zv {

// The dialect of a database by the product name its ODBC driver gives: SQL Server's for
// "Microsoft SQL Server", the embedded one's for "SQLite"; nullptr for any other.
const SqlDialect* DialectOfDbms(std::string_view dbmsName);

// A 3.0 database through any ODBC connection string (a DSN, or a driver of the user's
// choosing), spoken to in the dialect of the database the driver says it reached. Throws
// ConnectFailed when the driver cannot connect, TargetError for a database of another kind.
std::unique_ptr<Connection> OpenOdbcTarget(const std::string& connectionString);

}  // namespace zv
