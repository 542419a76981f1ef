/*
 * Decides which rows of a table satisfy a parsed select, orders them and cuts them down to the
 * chosen cells. Names are resolved to column positions in a TableInfo, and conditions are
 * evaluated recursively in three-valued logic, since a comparison with NULL is neither true nor
 * false. The WHERE and the ORDER BY share one comparison, so both follow the same rules for case,
 * numbers and dates. An index key and the set of columns to decode are derived from the select
 * itself, without any row. Sorting addresses cells by table position, so it has to come before
 * projection.
 */
#include "access/JetSqlEvaluator.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/Field.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Overload.h"

namespace zv::jet {
namespace {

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
  // A yes column therefore equals -1, not 1, and yes sorts before no.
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
      using Units = std::pair<std::int64_t, std::int64_t>;
      return std::visit(Overload{[](Money m) {
                                   // Division truncates toward zero, so a negative rest borrows a
                                   // unit to become positive; the pairs then compare correctly,
                                   // whole units first. With ten thousand ticks to the unit, -1.5
                                   // splits into -1 and -5000 and becomes {-2, 5000}, below {-1,
                                   // 0} and above {-2, 0}.
                                   std::int64_t whole = m.ticks / Money::kTicksPerUnit;
                                   std::int64_t rest = m.ticks % Money::kTicksPerUnit;
                                   return rest < 0 ? Units{whole - 1, rest + Money::kTicksPerUnit} : Units{whole, rest};
                                 },
                                 [](std::int64_t i) { return Units{i, 0}; }, [](const auto&) { return Units{0, 0}; }},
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
    // Unsigned, so that bytes from 0x80 up come after ASCII; as plain char they could be negative
    // and come first.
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
    // The order of the tests settles mixed pairs: a text beside a date is read as a date, and
    // otherwise as a number, so "12" equals the integer 12.
    if (IsNumber(a) && IsNumber(b)) return CompareNumbers(a, b);
    auto* ad = std::get_if<DateTime>(&a);
    auto* bd = std::get_if<DateTime>(&b);
    if (ad || bd) return Order(modes::ReadDateTime(a), modes::ReadDateTime(b));
    if (as) return CompareNumbers(modes::TextToFloat(*as), b);
    if (bs) return CompareNumbers(a, modes::TextToFloat(*bs));
  } catch (const ConversionError&) {
  }
  // Reached when no rule fits the pair or a conversion threw ConversionError, swallowed above so
  // that the message names both values.
  ThrowMismatch(a, b);
}

// A cell the reader could not convert stops a select that compares it, named like a field.
const Value& Comparable(const Row& row, std::size_t column, const TableInfo& info) {
  // A BadValue in a column that is merely picked passes into the result; one that is compared,
  // ordered by or tested for NULL throws here.
  if (const auto* bad = std::get_if<BadValue>(&row[column])) throw BadCellError(info.columns[column], *bad);
  return row[column];
}

// An equality between a column and a value somewhere in the top-level AND chain.
const Condition* IndexableEquality(const Condition& condition) {
  using Kind = Condition::Kind;
  // Descends through And alone, left child first. Under an Or or a Not a row can satisfy the WHERE
  // without the equality, so one found there could not narrow the rows.
  if (condition.kind == Kind::And) {
    const Condition* left = IndexableEquality(condition.children[0]);
    return left ? left : IndexableEquality(condition.children[1]);
  }
  bool columnAndValue = condition.left.column.has_value() != condition.right.column.has_value();
  return condition.kind == Kind::Compare && condition.op == "=" && columnAndValue ? &condition : nullptr;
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

}  // namespace

// The reference points into the row, the parameters or the operand itself, so it must not outlive
// them. A column wins over a parameter, and a parameter over the literal.
const Value& Evaluator::Operand(const jet::Operand& operand, const Row& row) const {
  if (operand.column) return Comparable(row, ColumnIndex(info, *operand.column), info);
  if (operand.parameter >= 0) {
    if (static_cast<std::size_t>(operand.parameter) >= params.size()) throw Error("语句缺少参数值");
    return params[operand.parameter];
  }
  return operand.literal;
}

Truth Evaluator::Eval(const Condition& condition, const Row& row) const {
  using Kind = Condition::Kind;
  switch (condition.kind) {
    case Kind::IsNull: return IsNull(Operand(condition.left, row)) ? Truth::True : Truth::False;
    case Kind::IsNotNull: return IsNull(Operand(condition.left, row)) ? Truth::False : Truth::True;
    case Kind::Not: {
      Truth inner = Eval(condition.children[0], row);
      return inner == Truth::Unknown ? inner : (inner == Truth::True ? Truth::False : Truth::True);
    }
    case Kind::And: {
      Truth left = Eval(condition.children[0], row);
      // False settles the And, so a mismatch in the right side goes unreported. Unknown does not
      // settle it: Unknown AND False is False, Unknown AND True is Unknown.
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
  // An operator that matches none of the five tested is taken as ">=".
  bool holds = op == "=" ? *order == 0 : op == "<>" ? *order != 0 : op == "<" ? *order < 0
             : op == ">" ? *order > 0 : op == "<=" ? *order <= 0 : *order >= 0;
  return holds ? Truth::True : Truth::False;
}

std::optional<std::string> IndexKey(const Value& v) {
  // The prefix keeps the text "12" ("t12") apart from the integer 12 ("i12"). Lowering the case
  // agrees with CompareTexts, which finds "Abc" equal to "abc".
  if (auto* text = std::get_if<std::string>(&v)) return "t" + AsciiLower(*text);
  if (auto* number = std::get_if<std::int64_t>(&v)) return "i" + std::to_string(*number);
  return std::nullopt;
}

std::optional<IndexProbe> ProbeFor(const Select& select, const TableInfo& info, const std::vector<Value>& params) {
  // The probe covers a single equality; the other terms of the WHERE still have to be evaluated on
  // the rows it finds.
  const Condition* equality = select.where ? IndexableEquality(*select.where) : nullptr;
  if (!equality) return std::nullopt;
  const Operand& side = equality->left.column ? equality->left : equality->right;
  const Operand& value = equality->left.column ? equality->right : equality->left;
  std::size_t column = ColumnIndex(info, *side.column);
  // The value side is not a column, so the empty row is never indexed, and the reference returned
  // points into the select or the parameters.
  std::optional<std::string> key = IndexKey(Evaluator{info, params}.Operand(value, {}));
  ColumnKind kind = info.columns[column].kind;
  bool textual = kind == ColumnKind::Text || kind == ColumnKind::Memo;
  // The key's prefix must agree with the column's kind. An integer column compared with the text
  // "12" gets no probe, though Compare finds 12 equal to it, because "t12" would match no "i" key.
  if (!key || (key->front() == 't') != textual || (!textual && kind != ColumnKind::Integer)) return std::nullopt;
  return IndexProbe{column, std::move(*key)};
}

void Sort(std::vector<Row>& rows, const std::vector<OrderItem>& orderBy, const TableInfo& info) {
  std::vector<std::pair<std::size_t, bool>> order;
  for (const auto& item : orderBy) order.emplace_back(ColumnIndex(info, item.column), item.descending);
  std::stable_sort(rows.begin(), rows.end(), [&](const Row& x, const Row& y) {
    for (auto [column, descending] : order) {
      const Value& a = Comparable(x, column, info);
      const Value& b = Comparable(y, column, info);
      // NULL against a value orders as false against true, so NULLs come first, or last when
      // descending; two NULLs tie and the next column decides. Compare runs on non-NULL values and
      // so has a result to dereference.
      int result = IsNull(a) || IsNull(b) ? Order(!IsNull(a), !IsNull(b)) : *Compare(a, b);
      if (result != 0) return descending ? result > 0 : result < 0;
    }
    return false;
  });
}

std::vector<std::size_t> PickColumns(const Select& select, const TableInfo& info, std::vector<ColumnInfo>& columns) {
  std::vector<std::size_t> picked;
  for (const auto& item : select.items) {
    if (item.column == "*") {
      // Both lists grow in step, so their entries pair up if `columns` came in empty. For a table
      // with columns a and b, the items "*, b AS x" pick 0, 1, 1 and name the last x.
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

void MarkRead(std::vector<bool>& read, const TableInfo& info, const Condition& condition) {
  for (const Operand* operand : {&condition.left, &condition.right}) {
    if (operand->column) MarkRead(read, info, *operand->column);
  }
  for (const Condition& child : condition.children) MarkRead(read, info, child);
}

std::vector<bool> ColumnsRead(const Select& select, const TableInfo& info) {
  std::vector<bool> read(info.columns.size(), false);
  for (const auto& item : select.items) {
    if (item.column == "*") return std::vector<bool>(info.columns.size(), true);
    MarkRead(read, info, item.column);
  }
  if (select.where) MarkRead(read, info, *select.where);
  for (const auto& item : select.orderBy) MarkRead(read, info, item.column);
  return read;
}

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
  // Copied, not moved, since a column may be picked twice.
  for (std::size_t column : picked) cells.push_back(row[column]);
  return cells;
}

std::vector<Row> Project(std::vector<Row> rows, const std::vector<std::size_t>& picked, std::size_t columnCount) {
  // When the pick changes nothing the rows are handed back by move, without copying a cell.
  if (IsEveryColumnInOrder(picked, columnCount)) return rows;
  std::vector<Row> projected;
  projected.reserve(rows.size());
  for (const Row& row : rows) projected.push_back(PickedCells(row, picked));
  return projected;
}

}  // namespace zv::jet
