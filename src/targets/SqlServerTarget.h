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

// A connection-string value as typed, braced when it holds ";", "{", "}", "=" or edge blanks.
std::string ConnectionStringValue(std::string_view value);

// The ODBC (FreeTDS) connection string for that database; "." and "(local)", in any letter
// case, mean this machine, also before an instance name.
std::string SqlServerConnectionString(const SqlServerAddress& address);

// Connects through FreeTDS with a 10-second login time-out and never a login prompt;
// throws Error with the driver's reason when the connection fails.
std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address);

}  // namespace zv
