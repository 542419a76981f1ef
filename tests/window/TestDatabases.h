#pragma once

#include <string>

#include "JetWriter.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqliteConnection.h"

// SQLite files standing in for the databases of a run.
namespace testdb {

// A 2.3 source the start check accepts and nothing more: kx_baseInfo(bRemarkControl bit).
inline void MakeProbeSource(const std::string& path) {
  zv::SqliteConnection(path, true).RunScript("create table kx_baseInfo(bRemarkControl bit);");
}

inline std::string SqlType(const zv::mdbgen::JetColumn& column) {
  using zv::mdbgen::JetType;
  switch (column.type) {
    case JetType::Boolean: return "bit";
    case JetType::Byte: return "tinyint";
    case JetType::Integer: return "smallint";
    case JetType::Long: return "int";
    case JetType::Currency: return "money";
    case JetType::Single: return "real";
    case JetType::Double: return "float";
    case JetType::DateTime: return "datetime";
    case JetType::Text: return "nvarchar(" + std::to_string(column.length) + ")";
    case JetType::Memo: return "ntext";
    case JetType::Numeric: return "decimal(" + std::to_string(column.precision) + "," + std::to_string(column.scale) + ")";
  }
  return "ntext";
}

// A 2.3 source with every table of the 2.3 database, empty but for the one settings row.
inline void MakeEmptySource(const std::string& path) {
  std::string script;
  for (const zv::mdbgen::JetTable& table : zv::mdbgen::Schema23Tables()) {
    script += "create table [" + table.name + "](";
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      script += (i ? ", [" : "[") + table.columns[i].name + "] " + SqlType(table.columns[i]);
    }
    script += ");\n";
  }
  zv::SqliteConnection(path, true).RunScript(script + "insert into kx_baseInfo default values;");
}

// The hand-made 2.3 sample as a real Access file.
inline void MakeSampleSource(const std::string& path) { zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), path); }

// A fresh embedded 3.0 database.
inline void MakeTarget(const std::string& path) { zv::CreateEmbeddedTarget(path, false); }

}  // namespace testdb
