#include "JetWriter.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "Catalog.h"
#include "JetHeader.h"
#include "LongValueWriter.h"
#include "PageFile.h"
#include "RecordSink.h"
#include "TableDefinition.h"
#include "TableWriter.h"
#include "UsageMap.h"
#include "toolkit/Error.h"
#include "toolkit/Utf8Path.h"

namespace zv::mdbgen {
namespace {

// A table on its way into the file.
struct TableOutput {
  TableLayout layout;
  std::vector<std::uint32_t> definitionPages;
  TableContents contents;
};

void CheckTableNames(const JetDatabase& db) {
  for (auto it = db.tables.begin(); it != db.tables.end(); ++it) {
    if (it->name.empty()) throw Error("a table has no name");
    auto same = [&](const JetTable& other) { return SameName(other.name, it->name); };
    if (SameName(it->name, "MSysObjects") || std::any_of(db.tables.begin(), it, same)) {
      throw Error("the table name " + it->name + " is taken");
    }
  }
}

// Lays out each user table and sets its definition pages aside, so that rows and the
// catalog can name them before they are written.
std::vector<TableOutput> ReserveTables(PageFile& file, const JetDatabase& db) {
  std::vector<TableOutput> outputs;
  for (const JetTable& table : db.tables) {
    TableOutput output{TableLayout::For(table, file.Format()), {}, {}};
    const std::size_t pages = TableDefinition(file.Format(), output.layout, {}).PageCount();
    for (std::size_t i = 0; i < pages; ++i) output.definitionPages.push_back(file.Allocate());
    outputs.push_back(std::move(output));
  }
  return outputs;
}

void WriteRows(PageFile& file, TableOutput& output, const std::vector<Row>& rows, LongValueWriter& longValues) {
  TableWriter writer(file, output.layout, output.definitionPages.front(), longValues);
  for (const Row& row : rows) writer.Add(row);
  output.contents = writer.Finish();
}

std::vector<CatalogEntry> CatalogEntries(const std::vector<TableOutput>& outputs) {
  std::vector<CatalogEntry> entries;
  for (const TableOutput& output : outputs) {
    entries.push_back({output.layout.Name(), output.definitionPages.front(), output.layout.IsSystem()});
  }
  return entries;
}

// The usage maps go on page 1 and on further pages when it is full; the definitions,
// which point to them, follow.
void WriteDefinitions(PageFile& file, const std::vector<TableOutput>& outputs, std::uint32_t firstMapPage) {
  RecordSink maps(file, 0, firstMapPage);
  for (const TableOutput& output : outputs) {
    TableUsage usage{output.contents.rowCount, maps.Add(BuildUsageMap(file, output.contents.pages)),
                     maps.Add(EmptyUsageMap())};
    TableDefinition(file.Format(), output.layout, usage).Write(file, output.definitionPages);
  }
  maps.Flush();
}

void WriteFile(const JetDatabase& db, const std::string& path, const jet::Format& format, const Bytes& header) {
  PageFile file(path, format, db.pageKey);
  const std::uint32_t headerPage = file.Allocate();
  const std::uint32_t firstMapPage = file.Allocate();
  const std::uint32_t catalogPage = file.Allocate();
  std::vector<TableOutput> outputs = ReserveTables(file, db);
  LongValueWriter longValues(file);
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    file.Skip(db.tables[i].pagesBefore);
    WriteRows(file, outputs[i], db.tables[i].rows, longValues);
  }
  TableOutput catalog{CatalogLayout(format), {catalogPage}, {}};
  WriteRows(file, catalog, CatalogRows(CatalogEntries(outputs), db.created), longValues);
  longValues.Flush();
  outputs.push_back(std::move(catalog));
  WriteDefinitions(file, outputs, firstMapPage);
  file.Write(headerPage, header);
  file.Close();
}

// Leaves no file behind when the database cannot be written.
void WriteDatabase(const JetDatabase& db, const std::string& path, const jet::Format& format,
                   Bytes (*buildHeader)(const JetDatabase&)) {
  try {
    CheckTableNames(db);
    WriteFile(db, path, format, buildHeader(db));
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(PathFromUtf8(path), ignored);
    throw;
  }
}

}  // namespace

void WriteJet4(const JetDatabase& db, const std::string& path) {
  WriteDatabase(db, path, jet::Jet4Format(db.codePage), BuildJet4Header);
}

void WriteJet3(const JetDatabase& db, const std::string& path) {
  WriteDatabase(db, path, jet::Jet3Format(db.codePage), BuildJet3Header);
}

}  // namespace zv::mdbgen
