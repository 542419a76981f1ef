#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "toolkit/Connection.h"

namespace zv {

// A 3.0 SQL Server database as the user names it.
struct SqlServerAddress {
  std::string server;  // ".", "(local)", "HOST", "HOST\INSTANCE", ".\SQLEXPRESS", "HOST,PORT"
  std::string login;
  std::string password;
  std::string database;
};

// The address in a target text "mssql://LOGIN@SERVER/DATABASE" (the password left empty);
// nullopt for any other text.
std::optional<SqlServerAddress> ParseSqlServerTarget(const std::string& text);

// A connection-string value that the driver manager and FreeTDS both read back exactly: as
// typed when it holds no ";" and does not start with "{", else braced when it holds no "}"
// (neither reader has an escape for "}" that the other understands). Throws Error naming
// `field` for a value that neither form carries, and for one holding a NUL character.
std::string ConnectionStringValue(std::string_view value, std::string_view field);

// The ODBC connection string for that database through `driver`. "." and "(local)", in any
// letter case, mean this machine, also before an instance name. With FreeTDS the TDS version
// is pinned to 7.4, which SQL Server 2000 and later answer with their own 7.x: the driver's
// guessing falls back to TDS 5.0, whose login carries the password readable; encryption is
// asked for and used where the server offers it. Microsoft's ODBC drivers 17 and 18 encrypt
// and take the server's own certificate. Throws Error naming the field when a value cannot
// be passed exactly.
std::string SqlServerConnectionString(const SqlServerAddress& address, std::string_view driver);

// Connects through the first installed driver of the system's usual ones (Linux: FreeTDS;
// Windows: Microsoft's ODBC Driver 18, 17, "SQL Server", then FreeTDS) with a 10-second
// login time-out and never a login prompt; throws Error with the driver's reason when the
// connection fails.
std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address);

}  // namespace zv
