/*
 * Builds the content of the MSysObjects table: its column layout and its first rows. CatalogLayout
 * and CatalogRows have to agree, because a row is a bare list of values matched to columns by
 * position. Each row goes through Object, which fixes that order and pads the unused tail with
 * NULL. Nothing here touches a file; the caller gets plain values.
 */
#include "Catalog.h"


namespace zv::mdbgen {
namespace {

constexpr std::int64_t kRootContainer = 0x0F000000;
constexpr std::int64_t kTablesContainer = 0x0F000001;
constexpr std::int64_t kDatabasesContainer = 0x0F000002;
constexpr std::int64_t kRelationshipsContainer = 0x0F000003;
constexpr std::int64_t kContainerType = 3;
constexpr std::int64_t kTableType = 1;
// Flags are a Long: 0x80000000 and 0x80000002 as signed 32-bit values.
constexpr std::int64_t kContainerFlags = -0x7FFFFFFF - 1;
// Adding 2 sets a bit that is clear in the base: -2147483648 + 2 = -2147483646, which is
// 0x80000002 in 32 bits.
constexpr std::int64_t kSystemTableFlags = kContainerFlags + 2;
constexpr std::size_t kColumnCount = 17;

ColumnLayout Column(const char* name, std::uint8_t code, std::uint16_t length) {
  return ColumnLayout{.name = name, .code = code, .length = length};
}

Row Object(std::int64_t id, std::int64_t parent, const std::string& name, std::int64_t type, std::int64_t flags,
           DateTime created) {
  // Id, ParentId, Name, Type, DateCreate, DateUpdate, Owner, Flags, then nine NULL columns.
  Row row{id, parent, name, type, created, created, std::monostate{}, flags};
  // Eight values are set above, so this appends nine. The total must equal the number of columns
  // CatalogLayout lists.
  row.resize(kColumnCount);
  return row;
}

}  // namespace

// Texts of 255 characters, which take two bytes each in Jet 4.
TableLayout CatalogLayout(const jet::Format& format) {
  // The Binary columns Owner and RmtInfoShort share this size, so they too are declared with 510
  // bytes in Jet 4.
  const std::uint16_t size = format.jet3 ? 255 : 510;
  return TableLayout(
      "MSysObjects",
      {Column("Id", jet::kLong, 4), Column("ParentId", jet::kLong, 4), Column("Name", jet::kText, size),
       Column("Type", jet::kInteger, 2), Column("DateCreate", jet::kDateTime, 8),
       Column("DateUpdate", jet::kDateTime, 8), Column("Owner", jet::kBinary, size), Column("Flags", jet::kLong, 4),
       Column("Database", jet::kMemo, 0), Column("Connect", jet::kMemo, 0), Column("ForeignName", jet::kText, size),
       Column("RmtInfoShort", jet::kBinary, size), Column("RmtInfoLong", jet::kOle, 0), Column("Lv", jet::kOle, 0),
       Column("LvProp", jet::kOle, 0), Column("LvModule", jet::kOle, 0), Column("LvExtra", jet::kOle, 0)},
      true);
}

std::vector<Row> CatalogRows(const std::vector<CatalogEntry>& tables, DateTime created) {
  std::vector<Row> rows{
      Object(kTablesContainer, kRootContainer, "Tables", kContainerType, kContainerFlags, created),
      Object(kDatabasesContainer, kRootContainer, "Databases", kContainerType, kContainerFlags, created),
      Object(kRelationshipsContainer, kRootContainer, "Relationships", kContainerType, kContainerFlags, created),
      Object(kCatalogPage, kTablesContainer, "MSysObjects", kTableType, kSystemTableFlags, created),
  };
  for (const CatalogEntry& table : tables) {
    const std::int64_t flags = table.system ? kSystemTableFlags : 0;
    // The Id is the table's definition page number, so that page must be settled before the rows
    // are built. Names and pages are taken as given, with no check for duplicates.
    rows.push_back(Object(table.definitionPage, kTablesContainer, table.name, kTableType, flags, created));
  }
  return rows;
}

}  // namespace zv::mdbgen
