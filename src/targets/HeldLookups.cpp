#include "targets/HeldLookups.h"


#include "targets/ServerCollation.h"
#include "toolkit/AsciiCase.h"

namespace zv {
namespace {

constexpr std::size_t kInsertTextsKept = 256;

// Cells the program holds as values: a row a select read, or a row it inserted.
class ValueCells : public LookupCache::RowCells {
 public:
  explicit ValueCells(const std::vector<const Value*>& cells) : cells_(cells) {}
  bool AppendKey(std::size_t cell, bool asText, std::string& key) const override {
    const Value& value = *cells_[cell];
    if (asText) {
      auto* text = std::get_if<std::string>(&value);
      if (text) LookupCache::AppendKeyText(key, *text);
      return text != nullptr;
    }
    if (auto* number = std::get_if<std::int64_t>(&value)) {
      LookupCache::AppendKeyNumber(key, *number);
      return true;
    }
    auto* real = std::get_if<double>(&value);
    return real && LookupCache::AppendKeyWholeReal(key, *real);
  }
  Value Answer(std::size_t cell, const ColumnInfo&) const override { return *cells_[cell]; }

 private:
  const std::vector<const Value*>& cells_;
};

// Whether a select of the column reads back exactly the value inserted into it. A real or a
// date-time the server may round; those rows are read back instead.
bool ReadsBackAsInserted(const Value& value, const ColumnInfo& column) {
  if (IsNull(value)) return true;
  switch (column.kind) {
    case ColumnKind::Integer: return std::holds_alternative<std::int64_t>(value);
    case ColumnKind::Boolean: return std::holds_alternative<bool>(value);
    case ColumnKind::Money: return std::holds_alternative<Money>(value);
    case ColumnKind::Text:
    case ColumnKind::Memo: return std::holds_alternative<std::string>(value);
    default: return false;
  }
}

bool TakePrefix(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A name in brackets at the start of `text` ("]]" stands for "]"), taken off it.
std::optional<std::string> TakeQuotedName(std::string_view& text) {
  if (!TakePrefix(text, "[")) return std::nullopt;
  std::string name;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != ']') {
      name += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == ']') {
      name += ']';
      ++i;
    } else {
      text.remove_prefix(i + 1);
      return name;
    }
  }
  return std::nullopt;
}

struct InsertColumns {
  std::string table;
  std::vector<std::string> columns;
};

// The table and columns of an insert text as Query writes it; nothing for any other text.
std::optional<InsertColumns> ParseInsert(std::string_view sql) {
  InsertColumns insert;
  std::optional<std::string> table;
  if (!TakePrefix(sql, "insert into ") || !(table = TakeQuotedName(sql))) return std::nullopt;
  insert.table = std::move(*table);
  if (sql == " default values") return insert;
  if (!TakePrefix(sql, " (")) return std::nullopt;
  do {
    std::optional<std::string> column = TakeQuotedName(sql);
    if (!column) return std::nullopt;
    insert.columns.push_back(std::move(*column));
  } while (TakePrefix(sql, ", "));
  std::string marks = ") values (?";
  for (std::size_t i = 1; i < insert.columns.size(); ++i) marks += ", ?";
  if (sql != marks + ")") return std::nullopt;
  return insert;
}

}  // namespace

void HeldLookups::Hold(std::string_view collation) { held_ = collation == kServerCollation; }

std::optional<ResultSet> HeldLookups::First(const std::string& table, const std::string& columns,
                                            const std::vector<ColumnEquals>& conditions) {
  if (!held_) return std::nullopt;
  const TableInfo& info = connection_.Table(table);
  const std::optional<LookupCache::Shape>& shape = shapes_.Of(info, columns, conditions);
  if (!shape) return std::nullopt;
  ResultSet result{shape->answerColumns, {}, info.name};
  std::optional<Row> first =
      cache_.First(*shape, conditions, [&](const LookupCache::AddRow& add) { Read(info, *shape, add); });
  if (first) result.rows.push_back(std::move(*first));
  return result;
}

// Every row of the shape's columns in one statement, fetched row by row.
void HeldLookups::Read(const TableInfo& table, const LookupCache::Shape& shape, const LookupCache::AddRow& add) {
  std::string sql = "select " + ShapeSelectList(table, shape) + " from " + QuoteIdentifier(table.name);
  connection_.ForEachRow(sql, [&](const Row& row) {
    cells_.clear();
    for (const Value& cell : row) cells_.push_back(&cell);
    add(nextRow_++, ValueCells(cells_));
  });
}

// Parsed once for each text; the program sends the same few texts again and again.
const HeldLookups::InsertText* HeldLookups::InsertOf(const std::string& sql) {
  auto found = inserts_.find(sql);
  if (found != inserts_.end()) return found->second ? &*found->second : nullptr;
  if (inserts_.size() >= kInsertTextsKept) inserts_.clear();
  std::optional<InsertText> known;
  if (std::optional<InsertColumns> parsed = ParseInsert(sql)) {
    const TableInfo& table = connection_.Table(parsed->table);
    known = InsertText{&table, std::vector<int>(table.columns.size(), -1), parsed->columns.size()};
    for (std::size_t value = 0; value < parsed->columns.size() && known; ++value) {
      auto column = std::find_if(table.columns.begin(), table.columns.end(),
                                 [&](const ColumnInfo& c) { return SameName(c.name, parsed->columns[value]); });
      if (column == table.columns.end()) known.reset();
      else known->valueOf[static_cast<std::size_t>(column - table.columns.begin())] = static_cast<int>(value);
    }
  }
  return &*inserts_.emplace(sql, std::move(known)).first->second;
}

void HeldLookups::Inserted(const std::string& sql, const Row& row, const std::vector<char>& picked) {
  if (!held_) return;
  const InsertText* insert = InsertOf(sql);
  pickedAt_.clear();
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (picked[i]) pickedAt_.push_back(i);
  }
  if (!insert || pickedAt_.size() != insert->values) {
    cache_.Forget();  // a row it cannot place: every table is read again
    return;
  }
  std::int64_t number = nextRow_++;
  cache_.Change(insert->table->name, [&](LookupCache::Index& index) { return AddInserted(index, *insert, row, number); });
}

// False when the insert leaves a column of the index to the database, or gives one a value
// the database may store otherwise.
bool HeldLookups::AddInserted(LookupCache::Index& index, const InsertText& insert, const Row& row,
                              std::int64_t number) {
  const LookupCache::Shape& shape = index.shape();
  cells_.clear();
  for (const std::vector<int>* columns : {&shape.compared, &shape.answered}) {
    for (int column : *columns) {
      int value = insert.valueOf[static_cast<std::size_t>(column)];
      if (value < 0) return false;
      const Value& cell = row[pickedAt_[static_cast<std::size_t>(value)]];
      if (!ReadsBackAsInserted(cell, insert.table->columns[static_cast<std::size_t>(column)])) return false;
      cells_.push_back(&cell);
    }
  }
  index.Add(ValueCells(cells_), number);
  return true;
}

void HeldLookups::Written(const std::string& sql) {
  if (!held_) return;
  if (std::optional<std::string> table = WrittenTable(sql)) cache_.Forget(*table);
  else cache_.Forget();
}

}  // namespace zv
