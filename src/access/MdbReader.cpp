/*
 * Walks the user tables of an Access file through libmdb and hands each row on as converted
 * values. Opening loads the catalog, which table listing and reading then search. For each row
 * libmdb loads a page and reports where the fields lie in it, and the cells are decoded straight
 * from that page buffer. Offsets and lengths from the file are checked before the bytes are used,
 * and a failed check throws an Error that ends the table. The handle and its page buffer are
 * shared by all calls, so reads must not overlap.
 */
#include "access/MdbReader.h"

#include <mdbtools.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <unordered_set>

#include "access/JetValues.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

// The low 13 bits of a row's start are its offset in the page; the bits above are flags.
constexpr int kRowOffsetMask = 0x1FFF;
constexpr std::size_t kMemoHeader = MDB_MEMO_OVERHEAD;

std::uint32_t Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

template <class T>
T ReadRaw(const unsigned char* p) {
  T value;
  // Fields lie at arbitrary offsets, so the value is copied out, not read through a cast pointer
  // that may be misaligned.
  std::memcpy(&value, p, sizeof value);
  return value;
}

using namespace jetvalues;

[[noreturn]] void ThrowCorrupt(const std::string& table) {
  throw Error("Access文件已损坏：" + table + " 有一行无法读取");
}

}  // namespace

struct MdbReader::Handle {
  MdbHandle* mdb = nullptr;
  bool jet4 = true;
  unsigned codePage = 0;
  // Runs even when the MdbReader constructor throws, because handle_ is complete by then; a file
  // that opened but has no readable catalog is still closed.
  ~Handle() {
    if (mdb) mdb_close(mdb);
  }

  // The bytes of a long value (memo): inline, on one long-value page, or chained over several.
  std::string LongValue(const unsigned char* header, std::size_t size, const std::string& table) {
    if (size < kMemoHeader) ThrowCorrupt(table);
    std::uint32_t word = Le32(header);
    // The first word holds the length in its low 30 bits and the storage form in the top two: the
    // highest means inline, the next a single row elsewhere, neither a chain.
    std::size_t length = word & 0x3FFFFFFF;
    if (word & 0x80000000) return std::string(reinterpret_cast<const char*>(header + kMemoHeader), size - kMemoHeader);
    bool chained = (word & 0x40000000) == 0;
    std::uint32_t pageRow = Le32(header + 4);
    std::string bytes;
    std::unordered_set<std::uint32_t> visited;  // a damaged chain may loop
    while (pageRow != 0 && bytes.size() < length) {
      void* buffer = nullptr;
      int start = 0;
      std::size_t rowLength = 0;
      if (!visited.insert(pageRow).second ||
          mdb_find_pg_row(mdb, static_cast<int>(pageRow), &buffer, &start, &rowLength) != 0) {
        ThrowCorrupt(table);
      }
      auto* row = static_cast<const unsigned char*>(buffer) + start;
      std::size_t skip = chained ? 4 : 0;
      // Checked before the subtraction and the read of the next pointer: a chained row shorter
      // than its 4-byte pointer would wrap the length around.
      if (rowLength < skip || start + rowLength > static_cast<std::size_t>(mdb->fmt->pg_size)) ThrowCorrupt(table);
      bytes.append(reinterpret_cast<const char*>(row + skip), rowLength - skip);
      // Each row of a chain starts with the address of the next, and zero ends it; a single row
      // ends the loop at once.
      pageRow = chained ? Le32(row) : 0;
    }
    // Cuts what the last row holds beyond the announced length; the minimum keeps a short chain
    // from being padded with zero bytes.
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
  }

  std::string Text(const unsigned char* p, std::size_t size) const {
    return jet4 ? DecodeJet4Text(p, size) : DecodeJet3Text(p, size, codePage);
  }

  Value Cell(const MdbColumn& column, const MdbField& field, const std::string& table) {
    if (column.col_type == MDB_BOOL) return field.is_null == 0;  // the null bit holds the value
    // Has to follow the boolean test, or every "no" would come out as NULL.
    if (field.is_null) return std::monostate{};
    if (field.start < 0 || field.siz < 0 || field.start + field.siz > static_cast<int>(mdb->fmt->pg_size)) {
      ThrowCorrupt(table);
    }
    // Points into libmdb's buffer for the current page, so a row's cells must be decoded before
    // the next row is fetched.
    const unsigned char* p = mdb->pg_buf + field.start;
    auto size = static_cast<std::size_t>(field.siz);
    // A fixed-size type needs at least its own width; extra bytes are ignored.
    auto need = [&](std::size_t bytes) {
      if (size < bytes) ThrowCorrupt(table);
    };
    switch (column.col_type) {
      case MDB_BYTE: need(1); return std::int64_t{p[0]};
      case MDB_INT: need(2); return std::int64_t{ReadRaw<std::int16_t>(p)};
      case MDB_LONGINT: need(4); return std::int64_t{ReadRaw<std::int32_t>(p)};
      case MDB_MONEY: need(8); return Money{ReadRaw<std::int64_t>(p)};
      case MDB_FLOAT: need(4); return ShortestDouble(ReadRaw<float>(p));
      case MDB_DOUBLE: need(8); return Real(ReadRaw<double>(p));
      case MDB_DATETIME: need(8); return OleDate(ReadRaw<double>(p));
      case MDB_TEXT: return Text(p, size);
      case MDB_MEMO: {
        // The whole value is gathered before decoding, since a character or a compressed run may
        // be split between two rows of the chain.
        std::string bytes = LongValue(p, size, table);
        return Text(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
      }
      case MDB_NUMERIC: {
        need(17);
        char* text = mdb_numeric_to_string(mdb, field.start, column.col_scale, column.col_prec);
        // Copied before the release, because libmdb allocates the text with GLib and leaves it to
        // the caller to free.
        std::string decimal = text ? text : "";
        g_free(text);
        return decimal;
      }
      case MDB_OLE: return LongValue(p, size, table);
      default: return std::string(reinterpret_cast<const char*>(p), size);
    }
  }
};

MdbReader::MdbReader(const std::string& path, const JetHeader& header) : handle_(std::make_unique<Handle>()) {
  handle_->jet4 = header.jet4;
  handle_->codePage = static_cast<unsigned>(header.codePage);
  handle_->mdb = mdb_open(path.c_str(), MDB_NOFLAGS);
  if (!handle_->mdb || !mdb_read_catalog(handle_->mdb, MDB_TABLE)) {
    throw Error("无法读取Access文件“" + path + "”");
  }
}

// Defaulted here because unique_ptr needs the complete Handle to delete it, and the header only
// declares it.
MdbReader::~MdbReader() = default;

namespace {

// User tables only: the catalog flags system tables, hidden ones such as an attachment
// column's f_..._Data table too, whatever their names.
std::vector<MdbCatalogEntry*> UserTables(MdbHandle* mdb) {
  // The entries belong to the catalog of the open handle; callers must not free them.
  std::vector<MdbCatalogEntry*> tables;
  for (unsigned i = 0; i < mdb->num_catalog; ++i) {
    auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
    if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry)) tables.push_back(entry);
  }
  return tables;
}

}  // namespace

std::vector<std::string> MdbReader::TableNames() const {
  std::vector<std::string> names;
  for (MdbCatalogEntry* entry : UserTables(handle_->mdb)) names.emplace_back(entry->object_name);
  return names;
}

void MdbReader::ReadTable(const std::string& name, const std::function<void(const TableInfo&)>& onColumns,
                          const std::function<void(Row&&)>& onRow) {
  MdbHandle* mdb = handle_->mdb;
  MdbCatalogEntry* entry = nullptr;
  for (MdbCatalogEntry* candidate : UserTables(mdb)) {
    if (!entry && strcasecmp(candidate->object_name, name.c_str()) == 0) entry = candidate;
  }
  if (!entry) throw Error("Access文件中没有这个表：" + name);
  // The deleter frees the definition on every way out, including an exception thrown by a
  // callback.
  std::unique_ptr<MdbTableDef, void (*)(MdbTableDef*)> table(mdb_read_table(entry), mdb_free_tabledef);
  if (!table || !mdb_read_columns(table.get())) ThrowCorrupt(name);
  TableInfo info;
  info.name = entry->object_name;
  info.storedRows = table->num_rows;
  std::vector<MdbColumn*> columns;
  for (unsigned i = 0; i < table->num_cols; ++i) {
    columns.push_back(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i)));
    info.columns.push_back(DescribeColumn(columns.back()->name, columns.back()->col_type, columns.back()->col_size, handle_->jet4, info.name));
  }
  // Called before any row is fetched, so the receiver learns the columns of an empty table too.
  onColumns(info);
  mdb_rewind_table(table.get());
  std::vector<MdbField> fields(columns.size() + 1);
  while (mdb_fetch_row(table.get())) {
    int start = 0;
    std::size_t length = 0;
    // Fetching has already moved cur_row past the row it loaded, hence the minus one.
    if (mdb_find_row(mdb, static_cast<int>(table->cur_row) - 1, &start, &length) != 0) ThrowCorrupt(name);
    int count = mdb_crack_row(table.get(), start & kRowOffsetMask, length, fields.data());
    if (count < 0 || count > static_cast<int>(columns.size())) ThrowCorrupt(name);
    Row row(columns.size());
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
      // Cells are placed by the field's own column number, not by its position in `fields`; the
      // check keeps a damaged number from writing outside the row.
      auto index = static_cast<std::size_t>(fields[i].colnum);
      if (index >= columns.size()) ThrowCorrupt(name);
      row[index] = handle_->Cell(*columns[index], fields[i], name);
    }
    onRow(std::move(row));
  }
}

}  // namespace zv
