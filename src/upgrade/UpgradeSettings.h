#pragma once

#include <string>

namespace zv {

// The database password every 2.3 file has unless its owner set another.
inline constexpr const char* kUsualSourcePassword = "pelmur";

// The settings of one run, as the user typed them.
struct UpgradeSettings {
  // A SQL Server name, "sqlite:PATH" for the embedded 3.0 database, or "odbc:CONNECTION-STRING"
  std::string server;
  std::string login;
  std::string password;
  std::string database;      // the 3.0 database name
  std::string sourceFile;    // the 2.3 .mdb file
  std::string picturesFrom;  // the 2.3 "pic" folder
  std::string picturesTo;    // the 3.0 "file" folder
  std::string sourceDbPassword;
  // A trial run: records whose values cannot be converted are listed and skipped.
  bool trial = false;
};

}  // namespace zv
