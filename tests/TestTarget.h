#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "targets/OdbcConnection.h"
#include "targets/SqlDialect.h"
#include "targets/SqliteConnection.h"

// The embedded 3.0 database file through the ODBC driver manager and the SQLite ODBC
// driver, with the server's text comparison loaded into the driver's SQLite.
inline std::string SqliteOdbcConnectionString(const std::string& path) {
  return "Driver=SQLite3;Database=" + path + ";LoadExt=" + ZV_COLLATION_EXTENSION;
}

// Whether the tests on a 3.0 target run through the ODBC backend (ZV_TEST_TARGET=odbc).
inline bool TestsRunThroughOdbc() {
  const char* target = std::getenv("ZV_TEST_TARGET");
  return target != nullptr && std::string(target) == "odbc";
}

// The 3.0 target a test writes into: the embedded database file itself or, when the tests
// run through ODBC, the same file through the ODBC backend. One test body, both backends.
inline std::unique_ptr<zv::Connection> OpenTestTarget(const std::string& path) {
  if (TestsRunThroughOdbc()) {
    return std::make_unique<zv::OdbcConnection>(SqliteOdbcConnectionString(path), zv::EmbeddedDialect());
  }
  return std::make_unique<zv::SqliteConnection>(path);
}
