#pragma once

#include <climits>

#include "access/AccessConnection.h"
#include "toolkit/Error.h"
#include "targets/SqliteConnection.h"
#include "upgrade/ConnectionOpener.h"

// Opens SQLite files (or a real Access file, by its .mdb name) in place of the 2.3 file
// and the 3.0 server, and remembers what the window asked for. An empty file name fails to open, as does every source open after the
// allowed number.
class FakeOpener : public zv::ConnectionOpener {
 public:
  std::unique_ptr<zv::Connection> OpenSource(const std::string& file, const std::string& password) override {
    askedSourceFile = file;
    askedSourcePassword = password;
    if (sourceFile.empty() || sourceOpensLeft-- <= 0) throw zv::Error("cannot open the 2.3 file");
    if (sourceFile.ends_with(".mdb")) return std::make_unique<zv::AccessConnection>(sourceFile, password);
    return std::make_unique<zv::SqliteConnection>(sourceFile);
  }
  std::unique_ptr<zv::Connection> OpenTarget(const zv::UpgradeSettings& settings) override {
    askedTarget = settings;
    if (targetFile.empty()) throw zv::Error("cannot reach the server");
    return std::make_unique<zv::SqliteConnection>(targetFile);
  }

  std::string sourceFile;
  std::string targetFile;
  int sourceOpensLeft = INT_MAX;
  std::string askedSourceFile;
  std::string askedSourcePassword;
  zv::UpgradeSettings askedTarget;
};
