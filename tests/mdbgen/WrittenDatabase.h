#pragma once

#include <string>

#include "JetDatabase.h"
#include "JetWriter.h"
#include "TempDir.h"

// A database written to a temporary file for the life of the object.
class WrittenDatabase {
 public:
  using Writer = void (*)(const zv::mdbgen::JetDatabase&, const std::string&);

  explicit WrittenDatabase(zv::mdbgen::JetDatabase db, Writer write = zv::mdbgen::WriteJet4);

  const zv::mdbgen::JetDatabase& Db() const { return db_; }
  const std::string& Path() const { return path_; }
  const zv::mdbgen::JetTable& Table(const std::string& name) const;

  // InterestingDatabase(), written once per test process.
  static const WrittenDatabase& Interesting();
  // Jet3Database() and Jet3ChineseDatabase() as Jet 3 files, likewise.
  static const WrittenDatabase& Jet3();
  static const WrittenDatabase& Jet3Chinese();

 private:
  zv::mdbgen::JetDatabase db_;
  TempDir dir_;
  std::string path_;
};
