#include "access/AccessConnection.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/Field.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Overload.h"

namespace zv {
namespace {

constexpr std::size_t kParsedCacheSize = 512;

std::optional<std::size_t> FindColumn(const TableInfo& info, const std::string& name) {
  for (std::size_t i = 0; i < info.columns.size(); ++i) {
    if (SameName(info.columns[i].name, name)) return i;
  }
  return std::nullopt;
}

std::size_t ColumnIndex(const TableInfo& info, const std::string& name) {
  if (auto found = FindColumn(info, name)) return *found;
  throw Error("2.3数据库的 " + info.name + " 中没有列 " + name);
}

bool IsNumber(const Value& v) {
  return std::holds_alternative<std::int64_t>(v) || std::holds_alternative<double>(v) ||
         std::holds_alternative<Money>(v) || std::holds_alternative<bool>(v);
}

// Jet's yes is -1.
Value Numeric(const Value& v) {
  if (auto* b = std::get_if<bool>(&v)) return std::int64_t{*b ? -1 : 0};
  return v;
}

template <class T>
int Order(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareNumbers(const Value& left, const Value& right) {
  Value a = Numeric(left), b = Numeric(right);
  auto* ai = std::get_if<std::int64_t>(&a);
  auto* bi = std::get_if<std::int64_t>(&b);
  if (ai && bi) return Order(*ai, *bi);
  bool exact = !std::holds_alternative<double>(a) && !std::holds_alternative<double>(b);
  if (exact) {  // money against money or integers, in ten-thousandths
    // Whole units and the ten-thousandths beyond them, which no amount overflows.
    auto units = [](const Value& v) {
      return std::visit(Overload{[](Money m) {
                                   std::int64_t whole = m.ticks / Money::kTicksPerUnit;
                                   std::int64_t rest = m.ticks % Money::kTicksPerUnit;
                                   return rest < 0 ? std::pair{whole - 1, rest + Money::kTicksPerUnit}
                                                   : std::pair{whole, rest};
                                 },
                                 [](std::int64_t i) { return std::pair<std::int64_t, std::int64_t>{i, 0}; },
                                 [](const auto&) { return std::pair<std::int64_t, std::int64_t>{0, 0}; }},
                        v);
    };
    return Order(units(a), units(b));
  }
  auto real = [](const Value& v) {
    return std::visit(Overload{[](double d) { return d; }, [](Money m) { return m.ToDouble(); },
                               [](std::int64_t i) { return static_cast<double>(i); },
                               [](const auto&) { return 0.0; }},
                      v);
  };
  return Order(real(a), real(b));
}

// Texts as Jet orders them: without regard to ASCII case, byte by byte.
int CompareTexts(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    auto x = static_cast<unsigned char>(AsciiLower(a[i]));
    auto y = static_cast<unsigned char>(AsciiLower(b[i]));
    if (x != y) return Order(x, y);
  }
  return Order(a.size(), b.size());
}

[[noreturn]] void ThrowMismatch(const Value& a, const Value& b) {
  throw Error("数据类型不匹配，无法比较“" + modes::ReadString(a) + "”和“" + modes::ReadString(b) + "”");
}

// How Jet orders two values: text without regard to case, numbers by value, dates by
// time; nullopt when either is NULL. A text compared with a number is read as a number.
std::optional<int> Compare(const Value& a, const Value& b) {
  if (IsNull(a) || IsNull(b)) return std::nullopt;
  auto* as = std::get_if<std::string>(&a);
  auto* bs = std::get_if<std::string>(&b);
  if (as && bs) return CompareTexts(*as, *bs);
  try {
    if (IsNumber(a) && IsNumber(b)) return CompareNumbers(a, b);
    auto* ad = std::get_if<DateTime>(&a);
    auto* bd = std::get_if<DateTime>(&b);
    if (ad || bd) return Order(modes::ReadDateTime(a), modes::ReadDateTime(b));
    if (as) return CompareNumbers(modes::TextToFloat(*as), b);
    if (bs) return CompareNumbers(a, modes::TextToFloat(*bs));
  } catch (const ConversionError&) {
  }
  ThrowMismatch(a, b);
}

// A cell the reader could not convert stops a select that compares it, named like a field.
const Value& Comparable(const Row& row, std::size_t column, const TableInfo& info) {
  if (const auto* bad = std::get_if<BadValue>(&row[column])) throw BadCellError(info.columns[column], *bad);
  return row[column];
}

enum class Truth { False, True, Unknown };

struct Evaluator {
  const TableInfo& info;
  const std::vector<Value>& params;

  const Value& Operand(const jet::Operand& operand, const Row& row) const {
    if (operand.column) return Comparable(row, ColumnIndex(info, *operand.column), info);
    if (operand.parameter >= 0) {
      if (static_cast<std::size_t>(operand.parameter) >= params.size()) throw Error("语句缺少参数值");
      return params[operand.parameter];
    }
    return operand.literal;
  }

  Truth Eval(const jet::Condition& condition, const Row& row) const {
    using Kind = jet::Condition::Kind;
    switch (condition.kind) {
      case Kind::IsNull: return IsNull(Operand(condition.left, row)) ? Truth::True : Truth::False;
      case Kind::IsNotNull: return IsNull(Operand(condition.left, row)) ? Truth::False : Truth::True;
      case Kind::Not: {
        Truth inner = Eval(condition.children[0], row);
        return inner == Truth::Unknown ? inner : (inner == Truth::True ? Truth::False : Truth::True);
      }
      case Kind::And: {
        Truth left = Eval(condition.children[0], row);
        if (left == Truth::False) return left;
        Truth right = Eval(condition.children[1], row);
        return right == Truth::False ? right : (left == Truth::True ? right : Truth::Unknown);
      }
      case Kind::Or: {
        Truth left = Eval(condition.children[0], row);
        if (left == Truth::True) return left;
        Truth right = Eval(condition.children[1], row);
        return right == Truth::True ? right : (left == Truth::False ? right : Truth::Unknown);
      }
      case Kind::Compare: break;
    }
    std::optional<int> order = Compare(Operand(condition.left, row), Operand(condition.right, row));
    if (!order) return Truth::Unknown;
    const std::string& op = condition.op;
    bool holds = op == "=" ? *order == 0 : op == "<>" ? *order != 0 : op == "<" ? *order < 0
               : op == ">" ? *order > 0 : op == "<=" ? *order <= 0 : *order >= 0;
    return holds ? Truth::True : Truth::False;
  }
};

// The key under which an equality index files a value: texts by their lower case,
// integers by their digits; nullopt for what an index does not serve.
std::optional<std::string> IndexKey(const Value& v) {
  if (auto* text = std::get_if<std::string>(&v)) return "t" + AsciiLower(*text);
  if (auto* number = std::get_if<std::int64_t>(&v)) return "i" + std::to_string(*number);
  return std::nullopt;
}

// An equality between a column and a value somewhere in the top-level AND chain.
const jet::Condition* IndexableEquality(const jet::Condition& condition) {
  using Kind = jet::Condition::Kind;
  if (condition.kind == Kind::And) {
    const jet::Condition* left = IndexableEquality(condition.children[0]);
    return left ? left : IndexableEquality(condition.children[1]);
  }
  bool columnAndValue = condition.left.column.has_value() != condition.right.column.has_value();
  return condition.kind == Kind::Compare && condition.op == "=" && columnAndValue ? &condition : nullptr;
}

// A column's value an equality index finds a select's rows by.
struct IndexProbe {
  std::size_t column;
  std::string key;
};

// The probe of an equality between a text or integer column and a value of its kind
// somewhere in the select's top-level AND chain; nullopt when there is none.
std::optional<IndexProbe> ProbeFor(const jet::Select& select, const TableInfo& info, const std::vector<Value>& params) {
  const jet::Condition* equality = select.where ? IndexableEquality(*select.where) : nullptr;
  if (!equality) return std::nullopt;
  const jet::Operand& side = equality->left.column ? equality->left : equality->right;
  const jet::Operand& value = equality->left.column ? equality->right : equality->left;
  std::size_t column = ColumnIndex(info, *side.column);
  std::optional<std::string> key = IndexKey(Evaluator{info, params}.Operand(value, {}));
  ColumnKind kind = info.columns[column].kind;
  bool textual = kind == ColumnKind::Text || kind == ColumnKind::Memo;
  if (!key || (key->front() == 't') != textual || (!textual && kind != ColumnKind::Integer)) return std::nullopt;
  return IndexProbe{column, std::move(*key)};
}

// Rows in the ORDER BY's order, rows that tie in the order they came.
void Sort(std::vector<Row>& rows, const std::vector<jet::OrderItem>& orderBy, const TableInfo& info) {
  std::vector<std::pair<std::size_t, bool>> order;
  for (const auto& item : orderBy) order.emplace_back(ColumnIndex(info, item.column), item.descending);
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
    for (auto [column, descending] : order) {
      const Value& a = Comparable(x, column, info);
      const Value& b = Comparable(y, column, info);
      int result = IsNull(a) || IsNull(b) ? Order(!IsNull(a), !IsNull(b)) : *Compare(a, b);
      if (result != 0) return descending ? result > 0 : result < 0;
    }
    return false;
  });
}

// The column indexes a select's items name, in order ("*" for each column), and the
// result's columns under their aliases.
std::vector<std::size_t> PickColumns(const jet::Select& select, const TableInfo& info, std::vector<ColumnInfo>& columns) {
  std::vector<std::size_t> picked;
  for (const auto& item : select.items) {
    if (item.column == "*") {
      for (std::size_t i = 0; i < info.columns.size(); ++i) picked.push_back(i);
      columns.insert(columns.end(), info.columns.begin(), info.columns.end());
      continue;
    }
    picked.push_back(ColumnIndex(info, item.column));
    columns.push_back(info.columns[picked.back()]);
    if (!item.alias.empty()) columns.back().name = item.alias;
  }
  return picked;
}

// Marks the column a name stands for; a name the table lacks marks every column, so that
// the select reports it as it would reading whole rows.
void MarkRead(std::vector<bool>& read, const TableInfo& info, const std::string& name) {
  if (auto found = FindColumn(info, name)) {
    read[*found] = true;
  } else {
    read.assign(read.size(), true);
  }
}

void MarkRead(std::vector<bool>& read, const TableInfo& info, const jet::Condition& condition) {
  for (const jet::Operand* operand : {&condition.left, &condition.right}) {
    if (operand->column) MarkRead(read, info, *operand->column);
  }
  for (const jet::Condition& child : condition.children) MarkRead(read, info, child);
}

// The columns a select picks, compares or orders by: only these are decoded, which makes
// a select of one column of a large table cheap.
std::vector<bool> ColumnsRead(const jet::Select& select, const TableInfo& info) {
  std::vector<bool> read(info.columns.size(), false);
  for (const auto& item : select.items) {
    if (item.column == "*") return std::vector<bool>(info.columns.size(), true);
    MarkRead(read, info, item.column);
  }
  if (select.where) MarkRead(read, info, *select.where);
  for (const auto& item : select.orderBy) MarkRead(read, info, item.column);
  return read;
}

// The picked column indexes are 0, 1, ... `count` - 1.
bool IsEveryColumnInOrder(const std::vector<std::size_t>& picked, std::size_t count) {
  if (picked.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (picked[i] != i) return false;
  }
  return true;
}

Row PickedCells(const Row& row, const std::vector<std::size_t>& picked) {
  Row cells;
  cells.reserve(picked.size());
  for (std::size_t column : picked) cells.push_back(row[column]);
  return cells;
}

// The picked cells of each row.
std::vector<Row> Project(std::vector<Row> rows, const std::vector<std::size_t>& picked, std::size_t columnCount) {
  if (IsEveryColumnInOrder(picked, columnCount)) return rows;
  std::vector<Row> projected;
  projected.reserve(rows.size());
  for (const Row& row : rows) projected.push_back(PickedCells(row, picked));
  return projected;
}

// A table's rows read a window at a time by a reader of their own, which keeps the file open
// until the record set closes: the first `end` rows of a walk from the first row on, or
// (with `located`) the rows found before at these places.
class TableWindows : public RowWindows {
 public:
  TableWindows(std::shared_ptr<jet::JetDatabase> database, std::unique_ptr<jet::JetTable> table,
               std::vector<std::size_t> picked, std::vector<bool> read, std::size_t end,
               std::optional<std::vector<jet::RowLocation>> located = std::nullopt)
      : database_(std::move(database)), table_(std::move(table)), picked_(std::move(picked)),
        read_(std::move(read)), end_(end), located_(std::move(located)) {}

  void Next(std::vector<Row>& rows) override {
    const bool whole = IsEveryColumnInOrder(picked_, read_.size());
    rows.clear();
    for (; handed_ < end_ && rows.size() < AccessConnection::kWindowRows; ++handed_) {
      if (located_) {
        table_->ReadAt((*located_)[handed_], read_, row_);
      } else if (!table_->Next(read_, row_)) {
        break;
      }
      rows.push_back(whole ? std::move(row_) : PickedCells(row_, picked_));
    }
  }

 private:
  std::shared_ptr<jet::JetDatabase> database_;  // before the table, which reads through it
  std::unique_ptr<jet::JetTable> table_;
  std::vector<std::size_t> picked_;
  std::vector<bool> read_;
  std::size_t end_;
  std::optional<std::vector<jet::RowLocation>> located_;
  std::size_t handed_ = 0;
  Row row_;
};

}  // namespace

AccessConnection::AccessConnection(const std::string& path, const std::string& password)
    : database_(jet::JetDatabase::Open(path, password)) {}

// A table is opened by walking it once, decoding nothing: a row the walk cannot read stops
// it here, and so does a table holding fewer rows than its definition counts (a page its
// usage map lost, a file cut short). The start checks open every table the tasks read, so
// either stops the run before 3.0 is emptied.
AccessConnection::OpenedTable& AccessConnection::Open(const std::string& name) {
  std::string key = AsciiLower(name);
  if (auto found = tables_.find(key); found != tables_.end()) return found->second;
  OpenedTable table{database_->OpenTable(name), 0, {}};
  const TableInfo& info = table.reader->Info();
  std::vector<bool> none(info.columns.size(), false);
  Row row;
  while (table.reader->Next(none, row)) ++table.rows;
  if (info.storedRows > static_cast<std::int64_t>(table.rows)) {
    throw Error("2.3数据库的 " + info.name + " 记有 " + std::to_string(info.storedRows) + " 条记录，只读出 " +
                std::to_string(table.rows) + " 条，Access文件已损坏：请先用Access的“压缩和修复数据库”修复它，再升级");
  }
  return tables_.emplace(key, std::move(table)).first->second;
}

const TableInfo& AccessConnection::Table(const std::string& name) { return Open(name).reader->Info(); }

std::optional<std::vector<jet::RowLocation>> AccessConnection::IndexedRows(OpenedTable& table,
                                                                           const jet::Select& select,
                                                                           const std::vector<Value>& params) {
  std::optional<IndexProbe> probe = ProbeFor(select, table.reader->Info(), params);
  if (!probe) return std::nullopt;
  auto index = table.indexes.find(probe->column);
  if (index == table.indexes.end()) {
    WalkIndex built{ValueIndex(*table.reader, probe->column, table.rows, IndexKey), !walks_.empty(),
                    walks_.empty() ? std::weak_ptr<RowWindows>() : walks_.back()};
    index = table.indexes.emplace(probe->column, std::move(built)).first;
  }
  return index->second.index.Find(probe->key);
}

void AccessConnection::LetGoOfEndedWalks() {
  auto ended = [](const std::weak_ptr<RowWindows>& walk) { return walk.expired(); };
  if (std::none_of(walks_.begin(), walks_.end(), ended)) return;
  std::erase_if(walks_, ended);
  for (auto& [name, table] : tables_) {
    std::erase_if(table.indexes, [](const auto& entry) { return entry.second.duringWalk && entry.second.walk.expired(); });
  }
}

const jet::Select& AccessConnection::Parse(const std::string& sql) {
  if (parsed_.size() >= kParsedCacheSize && !parsed_.count(sql)) parsed_.clear();
  auto [parsed, fresh] = parsed_.try_emplace(sql);
  LetGoOfEndedWalks();
  if (fresh) {
    try {
      parsed->second = jet::ParseSelect(sql);
    } catch (...) {
      parsed_.erase(parsed);
      throw;
    }
  }
  ++sent_;
  return parsed->second;
}

ResultSet AccessConnection::Select(const std::string& sql, const std::vector<Value>& params) {
  return Answer(Parse(sql), params);
}

ResultSet AccessConnection::Answer(const jet::Select& select, const std::vector<Value>& params) {
  OpenedTable& table = Open(select.table);
  jet::JetTable& reader = *table.reader;
  const TableInfo& info = reader.Info();
  Evaluator evaluator{info, params};
  ResultSet result;
  result.table = info.name;
  std::vector<std::size_t> picked = PickColumns(select, info, result.columns);
  // Unsorted rows are cut to their picked cells at once, so that only those are kept.
  const bool sorted = !select.orderBy.empty();
  const bool whole = IsEveryColumnInOrder(picked, info.columns.size());
  const std::vector<bool> read = ColumnsRead(select, info);
  Row row;
  std::vector<Row> rows;
  auto take = [&] {
    if (select.where && evaluator.Eval(*select.where, row) != Truth::True) return;
    rows.push_back(sorted || whole ? std::move(row) : PickedCells(row, picked));
  };
  if (auto found = IndexedRows(table, select, params)) {
    for (jet::RowLocation where : *found) {
      reader.ReadAt(where, read, row);
      take();
    }
  } else {
    for (reader.Rewind(); reader.Next(read, row);) take();
  }
  if (sorted) Sort(rows, select.orderBy, info);
  if (select.top && static_cast<std::size_t>(*select.top) < rows.size()) rows.resize(*select.top);
  result.rows = sorted ? Project(std::move(rows), picked, info.columns.size()) : std::move(rows);
  return result;
}

std::vector<jet::RowLocation> AccessConnection::RowsMatching(OpenedTable& table, const jet::Select& select,
                                                             const std::vector<Value>& params) {
  const TableInfo& info = table.reader->Info();
  std::vector<bool> read(info.columns.size(), false);
  MarkRead(read, info, *select.where);
  Evaluator evaluator{info, params};
  std::vector<jet::RowLocation> found;
  Row row;
  jet::RowLocation where;
  for (table.reader->Rewind(); table.reader->Next(read, row, &where);) {
    if (evaluator.Eval(*select.where, row) == Truth::True) found.push_back(where);
  }
  return found;
}

// A select in the table's order comes a window at a time, so that neither the table nor
// the rows a condition keeps of it are held whole. A condition is met by a walk decoding
// only its columns that notes where the rows it keeps lie; a condition an index serves
// keeps few rows, which come at once.
WindowedResult AccessConnection::SelectWindowed(const std::string& sql, const std::vector<Value>& params) {
  const jet::Select& select = Parse(sql);
  if (!select.orderBy.empty()) return WindowedResult{Answer(select, params), nullptr, 0};
  OpenedTable& table = Open(select.table);
  std::optional<std::vector<jet::RowLocation>> located;
  if (select.where) {
    if (ProbeFor(select, table.reader->Info(), params)) return WindowedResult{Answer(select, params), nullptr, 0};
    located = RowsMatching(table, select, params);
  }
  std::size_t count = located ? located->size() : table.rows;
  if (select.top) count = std::min(count, static_cast<std::size_t>(*select.top));
  if (!located && count <= kWindowRows) return WindowedResult{Answer(select, params), nullptr, 0};
  const TableInfo& info = table.reader->Info();
  WindowedResult result;
  result.first.table = info.name;
  std::vector<std::size_t> picked = PickColumns(select, info, result.first.columns);
  auto windows = std::make_shared<TableWindows>(database_, database_->OpenTable(info.name), std::move(picked),
                                                ColumnsRead(select, info), count, std::move(located));
  windows->Next(result.first.rows);
  if (count > kWindowRows) {
    walks_.push_back(windows);
    result.more = std::move(windows);
    result.count = count;
  }
  return result;
}

std::int64_t AccessConnection::Execute(const std::string&, const std::vector<Value>&) {
  throw Error("2.3数据库只读取，不写入");
}

void AccessConnection::ExecuteBatch(const std::vector<BatchStatement>&) {
  throw Error("2.3数据库只读取，不写入");
}

void AccessConnection::CallProcedure(const std::string& name, std::vector<ProcedureParam>&) {
  throw Error("2.3数据库没有存储过程 " + name);
}

}  // namespace zv
