/*
 * Writes a database to a file during construction and keeps its tables in memory beside the path.
 * The shared instances are static locals, written on first use.
 */
#include "WrittenDatabase.h"

#include <stdexcept>

#include "TestDatabase.h"

// Members are initialised in declaration order, so dir_ exists before path_ is built from it.
WrittenDatabase::WrittenDatabase(zv::mdbgen::JetDatabase db, Writer write)
    : db_(std::move(db)), path_(dir_.File("test.mdb")) {
  write(db_, path_);
}

const zv::mdbgen::JetTable& WrittenDatabase::Table(const std::string& name) const {
  for (const auto& table : db_.tables) {
    if (table.name == name) return table;
  }
  throw std::invalid_argument("no table " + name);
}

const WrittenDatabase& WrittenDatabase::Interesting() {
  static const WrittenDatabase written(InterestingDatabase());
  return written;
}

const WrittenDatabase& WrittenDatabase::Jet3() {
  static const WrittenDatabase written(Jet3Database(), zv::mdbgen::WriteJet3);
  return written;
}

const WrittenDatabase& WrittenDatabase::Jet3Chinese() {
  static const WrittenDatabase written(Jet3ChineseDatabase(), zv::mdbgen::WriteJet3);
  return written;
}
