#include "WrittenDatabase.h"

#include <stdexcept>

#include "JetWriter.h"
#include "TestDatabase.h"

WrittenDatabase::WrittenDatabase(zv::mdbgen::JetDatabase db) : db_(std::move(db)), path_(dir_.File("test.mdb")) {
  zv::mdbgen::WriteJet4(db_, path_);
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
