#pragma once

#include <string>

#include "JetDatabase.h"

namespace zv::mdbgen {

// Writes `db` as a Jet 4 (Access 2000-2003) .mdb file with 4096-byte pages, replacing any
// file at `path`: the header (page 0, with the database password), the catalog MSysObjects
// (page 2), and for each table its definition, its data pages and their usage maps; memos
// too long for their row go to long-value pages. There are no indexes. Throws zv::Error
// (and leaves no file) when a table or value cannot be stored; messages name the table and
// column.
void WriteJet4(const JetDatabase& db, const std::string& path);

// Writes `db` as a Jet 3 (Access 97) .mdb file with 2048-byte pages in the same way, its
// names, texts and password in code page db.codePage. Jet 3 has no Numeric columns.
void WriteJet3(const JetDatabase& db, const std::string& path);

}  // namespace zv::mdbgen
