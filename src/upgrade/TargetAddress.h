#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "targets/SqlServerTarget.h"
#include "upgrade/UpgradeSettings.h"

namespace zv {

// The embedded 3.0 database file.
struct EmbeddedAddress {
  std::string path;
};

// A 3.0 database behind any ODBC connection string: a DSN, or a driver with its settings.
struct OdbcAddress {
  std::string connectionString;
};

using TargetAddress = std::variant<EmbeddedAddress, SqlServerAddress, OdbcAddress>;

// The target a text names: "sqlite:PATH", "mssql://LOGIN@SERVER/DATABASE" (the password left
// empty; "mssql://@SERVER/DATABASE" logs in with the Windows account) or
// "odbc:CONNECTION-STRING"; nullopt for any other text, and for an empty path or string.
std::optional<TargetAddress> ParseTargetAddress(const std::string& text);

// The target of a run's settings: a server box reading "sqlite:PATH" or "odbc:..." names it
// whole, any other text is a SQL Server with the login, password and database boxes.
TargetAddress TargetOf(const UpgradeSettings& settings);

// The server box's text for the embedded database at `path`.
std::string EmbeddedTargetText(const std::string& path);

// The connection string with the value of every secret ("PWD", "Password" and any key
// holding "pwd" or "password", in any case) replaced by "***", for showing and the report.
std::string MaskedSecrets(std::string_view connectionString);

// A server box's text as it may be kept: an ODBC connection string with its secrets masked
// (the owner types them again, as the password box), any other text as it is.
std::string WithSecretsMasked(const std::string& serverBox);

}  // namespace zv
