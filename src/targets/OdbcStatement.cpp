/*
 * Runs SQL on one ODBC statement handle, turning the program's values into bound parameters and
 * result cells back into values. A text is either prepared and then executed, with single values
 * or arrays of rows, or sent directly; each run closes the earlier result and binds afresh. The
 * driver keeps only the addresses of bound values, so their buffers must stay in place until the
 * execute returns. Results are read by moving to the first one with columns, describing it, and
 * fetching row by row with the caller's column kinds. Whether money travels as whole ticks or as
 * an exact decimal is fixed per statement and holds for writing and reading alike.
 */
#include "targets/OdbcStatement.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Overload.h"
#include "toolkit/Unicode.h"

namespace zv {
namespace {

// Longer texts go as long texts (ntext), shorter ones as nvarchar(4000): one declared type
// for all of them keeps a prepared statement valid from row to row.
constexpr SQLULEN kWideLimit = 4000;
// A full chunk gives one of its units to the terminating zero, so a long text arrives 4095 units
// at a time.
constexpr std::size_t kChunkUnits = 4096;

// Takes the value apart through its storage text, which must hold all seven numbers with the
// milliseconds written as three digits.
SQL_TIMESTAMP_STRUCT ToTimestamp(DateTime value) {
  SQL_TIMESTAMP_STRUCT t{};
  int year, month, day, hour, minute, second, millis;
  std::sscanf(value.ToStorageText().c_str(), "%d-%d-%d %d:%d:%d.%d", &year, &month, &day, &hour, &minute, &second,
              &millis);
  // ODBC counts the fraction in nanoseconds: 997 milliseconds become 997,000,000.
  t = {static_cast<SQLSMALLINT>(year), static_cast<SQLUSMALLINT>(month), static_cast<SQLUSMALLINT>(day),
       static_cast<SQLUSMALLINT>(hour), static_cast<SQLUSMALLINT>(minute), static_cast<SQLUSMALLINT>(second),
       static_cast<SQLUINTEGER>(millis) * 1'000'000u};
  return t;
}

// Chooses the kind by which ReadCell will fetch the column. A type not listed here is read as
// text.
ColumnInfo FromSqlType(std::string name, SQLSMALLINT type, SQLSMALLINT scale) {
  ColumnInfo column{std::move(name), ColumnKind::Text, 0, true, ""};
  switch (type) {
    case SQL_TINYINT: column.kind = ColumnKind::Integer, column.size = 1; break;
    case SQL_SMALLINT: column.kind = ColumnKind::Integer, column.size = 2; break;
    case SQL_INTEGER: column.kind = ColumnKind::Integer, column.size = 4; break;
    case SQL_BIGINT: column.kind = ColumnKind::Integer, column.size = 8; break;
    case SQL_BIT: column.kind = ColumnKind::Boolean; break;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE: column.kind = ColumnKind::Float; break;
    case SQL_DECIMAL:
    // Only an exact number with four decimals counts as money: decimal(19,4) is read as Money,
    // decimal(18,2) as Float.
    case SQL_NUMERIC: column.kind = scale == 4 ? ColumnKind::Money : ColumnKind::Float; break;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP: column.kind = ColumnKind::DateTime; break;
    default: break;
  }
  return column;
}

// Which SQL type a value is bound as: its kind, a text longer than kWideLimit apart; -1 for
// NULL, which fits any.
int BindKind(const Value& value) {
  if (IsNull(value)) return -1;
  const auto* text = std::get_if<std::string>(&value);
  // The byte count is tested first because UTF-8 never has fewer bytes than UTF-16 has units, so
  // short texts skip the conversion. 1500 Chinese characters are 4500 bytes and get converted, but
  // at 1500 units still count as short.
  bool longText = text && text->size() > kWideLimit && Utf8ToUtf16(*text).size() > kWideLimit;
  // The 100 keeps long texts clear of the variant's own indexes, so SameTypes sees them as another
  // kind.
  return static_cast<int>(value.index()) + (longText ? 100 : 0);
}

}  // namespace

// One parameter of an array execute: elements of `width` bytes laid end to end, and one indicator
// per row. The SQL type comes from the first cell that is not NULL, so the rows must already agree
// in kind, which SameTypes sees to.
struct OdbcStatement::ColumnArray {
  SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
  SQLULEN size = 1;
  SQLLEN width = 1;  // bytes of one element
  std::vector<char> data;
  std::vector<SQLLEN> indicators;

  // The column of the rows [first, first + count) at `index`, each NULL as its indicator.
  ColumnArray(const std::vector<const Row*>& rows, std::size_t first, std::size_t count, std::size_t index,
              bool moneyAsTicks)
      : indicators(count, SQL_NULL_DATA) {
    auto cell = [&](std::size_t i) -> const Value& { return (*rows[first + i])[index]; };
    std::size_t sample = 0;
    while (sample < count && IsNull(cell(sample))) ++sample;
    // With nothing but NULLs there is no type to learn: the column stays varchar(1), with one
    // unused byte per row and the indicators as the constructor set them.
    if (sample == count) {
      data.assign(count, '\0');
      return;
    }
    std::visit(Overload{
                   [&](std::monostate) {},
                   [&](std::int64_t) { Fixed<std::int64_t>(SQL_C_SBIGINT, SQL_BIGINT); },
                   [&](double) { Fixed<double>(SQL_C_DOUBLE, SQL_DOUBLE); },
                   [&](Money) {
                     if (moneyAsTicks) {
                       Fixed<std::int64_t>(SQL_C_SBIGINT, SQL_BIGINT);
                       return;
                     }
                     // The decimal goes as characters: up to 31 of them and a terminating zero in
                     // each 32-byte element.
                     cType = SQL_C_CHAR, sqlType = SQL_DECIMAL, size = 19, digits = 4, width = 32;
                   },
                   [&](const std::string&) { cType = SQL_C_WCHAR, sqlType = SQL_WVARCHAR; },
                   [&](DateTime) {
                     Fixed<SQL_TIMESTAMP_STRUCT>(SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP);
                     size = 23, digits = 3;
                   },
                   [&](bool) { Fixed<unsigned char>(SQL_C_BIT, SQL_BIT); },
                   [&](const BadValue& v) { throw Error("无法读取的值不能写入：" + v.raw); },
               },
               cell(sample));
    // Texts take their own way because their element width is known only once the longest has been
    // converted.
    if (cType == SQL_C_WCHAR) {
      FillTexts(count, cell);
      return;
    }
    // NULL cells are skipped below and keep these zero bytes; the zeros also end the money texts.
    data.assign(count * static_cast<std::size_t>(width), '\0');
    for (std::size_t i = 0; i < count; ++i) {
      if (!IsNull(cell(i))) Put(i, cell(i), moneyAsTicks);
    }
  }

  // T must be the very type that Put copies for this kind, since `width` is both the size of an
  // element and the step to the next.
  template <class T>
  void Fixed(SQLSMALLINT c, SQLSMALLINT sql) {
    cType = c, sqlType = sql, width = sizeof(T);
  }

  // Sizes the elements by the longest text plus a terminating zero. Texts of 2 and 5 units give a
  // width of 12 bytes, the second starting at byte 12, with indicators 4 and 10. An empty text has
  // indicator 0, which keeps it apart from NULL.
  template <class Cell>
  void FillTexts(std::size_t count, Cell cell) {
    std::vector<std::u16string> texts(count);
    std::size_t longest = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (!IsNull(cell(i))) texts[i] = Utf8ToUtf16(std::get<std::string>(cell(i)));
      longest = std::max(longest, texts[i].size());
    }
    sqlType = longest > kWideLimit ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    // Declaring at least 4000 keeps the parameter's type the same from one array to the next,
    // however short the texts are.
    size = std::max<SQLULEN>(longest, kWideLimit);
    width = static_cast<SQLLEN>((longest + 1) * sizeof(char16_t));
    data.assign(count * static_cast<std::size_t>(width), '\0');
    for (std::size_t i = 0; i < count; ++i) {
      if (IsNull(cell(i))) continue;
      std::memcpy(data.data() + i * static_cast<std::size_t>(width), texts[i].data(), texts[i].size() * 2);
      indicators[i] = static_cast<SQLLEN>(texts[i].size() * 2);
    }
  }

  // Writes one value that is not NULL into element `i` and replaces its NULL indicator with the
  // length in bytes. The value must be of the sample's kind, or it would not fit the element.
  void Put(std::size_t i, const Value& value, bool moneyAsTicks) {
    char* at = data.data() + i * static_cast<std::size_t>(width);
    auto copy = [&](const auto& v) {
      std::memcpy(at, &v, sizeof v);
      indicators[i] = sizeof v;
    };
    std::visit(Overload{
                   [&](std::int64_t v) { copy(v); },
                   [&](double v) { copy(v); },
                   [&](Money v) {
                     if (moneyAsTicks) {
                       copy(v.ticks);
                       return;
                     }
                     std::string text = v.ToText();
                     std::memcpy(at, text.data(), std::min<std::size_t>(text.size(), 31));
                     indicators[i] = static_cast<SQLLEN>(std::min<std::size_t>(text.size(), 31));
                   },
                   [&](DateTime v) { copy(ToTimestamp(v)); },
                   [&](bool v) { copy(static_cast<unsigned char>(v ? 1 : 0)); },
                   [&](const auto&) {},
               },
               value);
  }
};

OdbcStatement::OdbcStatement(const OdbcHandle& connection, int timeoutSeconds, bool moneyAsTicks)
    : handle_(SQL_HANDLE_STMT, connection.Get()), moneyAsTicks_(moneyAsTicks) {
  // A time-out of 0 means no limit in ODBC. The result is not checked, so a driver that refuses
  // the attribute still yields a statement.
  SQLSetStmtAttrW(handle_.Get(), SQL_ATTR_QUERY_TIMEOUT,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
}

// The message quotes `sql_`, so the methods that take a new text store it before their first
// checked call.
void OdbcStatement::Check(SQLRETURN result) const {
  handle_.Check(result, "3.0版本数据库无法执行“" + sql_ + "”");
}

void OdbcStatement::Prepare(const std::string& sql) {
  sql_ = sql;
  std::u16string text = AsciiArgument(sql_);
  Check(SQLPrepareW(handle_.Get(), WideArgument(text), static_cast<SQLINTEGER>(text.size())));
}

// Needs an earlier Prepare. The old result is closed first, as ODBC refuses to execute while a
// cursor is open. The new one stays open for SkipToRows, the fetches or RowsChanged.
void OdbcStatement::Execute(const std::vector<Value>& params) {
  Close();
  Bind(params);
  SQLRETURN result = SQLExecute(handle_.Get());
  // SQL_NO_DATA is how ODBC 3 answers an update or delete that matched no row, which is no error.
  if (result != SQL_NO_DATA) Check(result);
}

// Counts the rows from `first` that can share one array, stopping where a column's kind differs
// from the one seen before; NULL fits any. For a column holding 1, NULL, 2, "x" the answer is 3,
// and the next group starts at "x". The first row meets only -1, so the count is at least 1 and
// ExecuteArray moves on.
std::size_t OdbcStatement::SameTypes(const std::vector<const Row*>& rows, std::size_t first) {
  std::vector<int> kinds(rows[first]->size(), -1);
  std::size_t end = first;
  for (; end < rows.size(); ++end) {
    const Row& row = *rows[end];
    for (std::size_t c = 0; c < row.size(); ++c) {
      int kind = BindKind(row[c]);
      if (kind >= 0 && kinds[c] >= 0 && kind != kinds[c]) return end - first;
    }
    for (std::size_t c = 0; c < row.size(); ++c) {
      if (int kind = BindKind(row[c]); kind >= 0) kinds[c] = kind;
    }
  }
  return end - first;
}

// The groups go in row order, one execute each. When a later group fails, the earlier ones have
// already run, so undoing them is up to the caller's transaction. No rows means nothing is sent.
void OdbcStatement::ExecuteArray(const std::vector<const Row*>& rows) {
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t count = SameTypes(rows, first);
    ExecuteSameTypes(rows, first, count);
    first += count;
  }
}

// The array's size goes back to one row afterwards, whatever happened, for the single runs;
// the driver's reason is read before that resets it.
void OdbcStatement::ExecuteSameTypes(const std::vector<const Row*>& rows, std::size_t first, std::size_t count) {
  Close();
  SQLHANDLE h = handle_.Get();
  SQLFreeStmt(h, SQL_RESET_PARAMS);
  // The bindings point into `columns`, which ends with the try block, so they must be dropped as
  // well as the size reset.
  auto toOneRow = [&] {
    SQLFreeStmt(h, SQL_RESET_PARAMS);
    SQLSetStmtAttrW(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN{1}), 0);
  };
  try {
    // All columns are built before the first is bound, and the vector does not change after that,
    // so the bound addresses hold through the execute. A BadValue throws here, before anything is
    // sent.
    std::vector<ColumnArray> columns;
    for (std::size_t c = 0; c < rows[first]->size(); ++c) columns.emplace_back(rows, first, count, c, moneyAsTicks_);
    // Bound by column, the driver finds row k's value at `data` + k * `width` and its length at
    // `indicators[k]`.
    SQLSetStmtAttrW(h, SQL_ATTR_PARAM_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQLULEN{SQL_PARAM_BIND_BY_COLUMN}), 0);
    Check(SQLSetStmtAttrW(h, SQL_ATTR_PARAMSET_SIZE, reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(count)), 0));
    for (std::size_t c = 0; c < columns.size(); ++c) {
      ColumnArray& a = columns[c];
      Check(SQLBindParameter(h, static_cast<SQLUSMALLINT>(c + 1), SQL_PARAM_INPUT, a.cType, a.sqlType, a.size,
                             a.digits, a.data.data(), a.width, a.indicators.data()));
    }
    SQLRETURN result = SQLExecute(h);
    if (result != SQL_NO_DATA) Check(result);
    // Kept inside the try so that an error met in a later result also puts the array size back to
    // one.
    Finish();
  } catch (...) {
    Close();
    toOneRow();
    throw;
  }
  toOneRow();
}

// Replaces whatever was prepared on this handle: a later Execute needs a new Prepare. The result
// stays open, as after Execute.
void OdbcStatement::ExecuteDirect(const std::string& sql, const std::vector<Value>& params) {
  sql_ = sql;
  std::u16string text = AsciiArgument(sql_);
  Close();
  Bind(params);
  SQLRETURN result = SQLExecDirectW(handle_.Get(), WideArgument(text), static_cast<SQLINTEGER>(text.size()));
  if (result != SQL_NO_DATA) Check(result);
}

void OdbcStatement::Bind(const std::vector<Value>& params) {
  SQLFreeStmt(handle_.Get(), SQL_RESET_PARAMS);
  // Sized once, before the first bind: growing the vector later would move buffers whose addresses
  // the driver already holds. They are members because the execute comes after this method has
  // returned.
  buffers_.assign(params.size(), Buffer{});
  for (std::size_t i = 0; i < params.size(); ++i) {
    Buffer& b = buffers_[i];
    // These defaults serve NULL: a varchar(1) with no data, told by its indicator alone.
    SQLSMALLINT cType = SQL_C_CHAR, sqlType = SQL_VARCHAR, digits = 0;
    SQLULEN size = 1;
    SQLPOINTER data = nullptr;
    SQLLEN capacity = 0;
    std::visit(Overload{
                   [&](std::monostate) { b.indicator = SQL_NULL_DATA; },
                   [&](std::int64_t v) { b.integer = v, cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &b.integer; },
                   [&](double v) { b.real = v, cType = SQL_C_DOUBLE, sqlType = SQL_DOUBLE, data = &b.real; },
                   [&](Money v) {
                     if (moneyAsTicks_) {
                       b.integer = v.ticks, cType = SQL_C_SBIGINT, sqlType = SQL_BIGINT, data = &b.integer;
                     } else {  // the exact decimal as text: no trip through a double
                       b.text = v.ToText(), sqlType = SQL_DECIMAL, size = 19, digits = 4;
                       data = b.text.data(), capacity = b.indicator = static_cast<SQLLEN>(b.text.size());
                     }
                   },
                   [&](const std::string& v) {
                     b.wide = Utf8ToUtf16(v);
                     cType = SQL_C_WCHAR;
                     sqlType = b.wide.size() > kWideLimit ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
                     // The declared size and the real length are separate: "abc" goes as 4000
                     // units declared and 6 bytes sent, a text of 5000 units as a long text of
                     // 5000 declared and 10,000 bytes sent.
                     size = std::max<SQLULEN>(b.wide.size(), kWideLimit);
                     data = b.wide.data(), capacity = b.indicator = static_cast<SQLLEN>(b.wide.size() * 2);
                   },
                   [&](DateTime v) {
                     b.timestamp = ToTimestamp(v), cType = SQL_C_TYPE_TIMESTAMP, sqlType = SQL_TYPE_TIMESTAMP;
                     // 23 is the length of a date and time written with three decimals of a
                     // second, the precision ToTimestamp supplies.
                     size = 23, digits = 3, data = &b.timestamp;
                   },
                   [&](bool v) { b.bit = v ? 1 : 0, cType = SQL_C_BIT, sqlType = SQL_BIT, data = &b.bit; },
                   [&](const BadValue& v) { throw Error("无法读取的值不能写入：" + v.raw); },
               },
               params[i]);
    Check(SQLBindParameter(handle_.Get(), static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, cType, sqlType, size,
                           digits, data, capacity, &b.indicator));
  }
}

// Steps over results without columns, such as the row counts of inserts. For an insert followed by
// a select it passes the first and stops at the second. It starts at the current result, so
// calling it again without moving on finds the same one. False means that no result had rows to
// give.
bool OdbcStatement::SkipToRows() {
  while (true) {
    SQLSMALLINT columns = 0;
    Check(SQLNumResultCols(handle_.Get(), &columns));
    if (columns > 0) return true;
    SQLRETURN result = SQLMoreResults(handle_.Get());
    if (result == SQL_NO_DATA) return false;
    Check(result);
  }
}

std::vector<OdbcStatement::ResultColumn> OdbcStatement::DescribeResult() {
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(handle_.Get(), &count));
  std::vector<ResultColumn> columns;
  // The base table and column names are extras: where the driver cannot tell them they are left
  // empty, whereas a failing SQLDescribeColW below throws.
  auto attribute = [&](SQLUSMALLINT column, SQLUSMALLINT field) -> std::string {
    SQLWCHAR text[256] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(handle_.Get(), column, field, text, sizeof text, &bytes, nullptr))) return "";
    return WideResult(text, std::size(text));
  };
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    SQLWCHAR name[256] = {};
    SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
    SQLULEN size = 0;
    Check(SQLDescribeColW(handle_.Get(), i, name, std::size(name), &nameLength, &type, &size, &scale, &nullable));
    columns.push_back({FromSqlType(WideResult(name, std::size(name)), type, scale),
                       attribute(i, SQL_DESC_BASE_TABLE_NAME), attribute(i, SQL_DESC_BASE_COLUMN_NAME)});
  }
  return columns;
}

// Reads in one call, so at most 127 characters; ReadCell uses it for money and dates, whose texts
// are short.
std::string OdbcStatement::ReadText(SQLUSMALLINT column, bool& isNull) {
  char buffer[128];
  SQLLEN indicator = 0;
  Check(SQLGetData(handle_.Get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator));
  isNull = indicator == SQL_NULL_DATA;
  return isNull ? std::string() : std::string(buffer);
}

// Repeated SQLGetData calls on one column continue where the last stopped, so a cell can be read
// through only once.
std::u16string OdbcStatement::ReadWide(SQLUSMALLINT column, bool& isNull) {
  std::u16string text;
  SQLWCHAR chunk[kChunkUnits];
  while (true) {
    SQLLEN indicator = 0;
    SQLRETURN result = SQLGetData(handle_.Get(), column, SQL_C_WCHAR, chunk, sizeof chunk, &indicator);
    if (result == SQL_NO_DATA) break;
    Check(result);
    isNull = indicator == SQL_NULL_DATA;
    if (isNull) return text;
    // The driver reports the length still to come: more than fits (or unknown) means this
    // chunk is full and the rest follows; a warning alone says nothing about the length.
    bool full = indicator == SQL_NO_TOTAL ||
                static_cast<std::size_t>(indicator) > sizeof chunk - sizeof(SQLWCHAR);
    // A text of 5000 units first reports 10,000 bytes, more than the 8190 that fit, so 4095 units
    // are taken. The second call reports 1810 bytes, giving the last 905.
    std::size_t units = full ? kChunkUnits - 1 : static_cast<std::size_t>(indicator) / sizeof(SQLWCHAR);
    text.append(reinterpret_cast<const char16_t*>(chunk), units);
    if (!full) break;
  }
  return text;
}

// Reads a cell of the row just fetched, converted to the kind asked for rather than the driver's
// type. Columns should be read from left to right, as FetchEach does, because many drivers allow
// no other order.
Value OdbcStatement::ReadCell(SQLUSMALLINT column, ColumnKind kind) {
  SQLLEN indicator = 0;
  bool isNull = false;
  auto number = [&](SQLSMALLINT cType, auto value) -> Value {
    Check(SQLGetData(handle_.Get(), column, cType, &value, 0, &indicator));
    if (indicator == SQL_NULL_DATA) return std::monostate{};
    return value;
  };
  switch (kind) {
    case ColumnKind::Integer: return number(SQL_C_SBIGINT, std::int64_t{0});
    case ColumnKind::Float: return number(SQL_C_DOUBLE, 0.0);
    case ColumnKind::Boolean: {
      // Read as a number so that any value other than 0 counts as true, not just 1.
      Value v = number(SQL_C_SBIGINT, std::int64_t{0});
      return IsNull(v) ? v : Value(std::get<std::int64_t>(v) != 0);
    }
    case ColumnKind::Money: {
      // Must mirror how Bind and ColumnArray write money; otherwise a stored amount would come
      // back on another scale.
      if (moneyAsTicks_) {
        Value v = number(SQL_C_SBIGINT, std::int64_t{0});
        return IsNull(v) ? v : Value(Money{std::get<std::int64_t>(v)});
      }
      std::string text = ReadText(column, isNull);
      return isNull ? Value() : Value(Money::FromText(text));
    }
    case ColumnKind::DateTime: {
      std::string text = ReadText(column, isNull);
      if (isNull) return std::monostate{};
      try {
        return DateTime::FromText(text);
      } catch (const ConversionError&) {
        return text;  // a text some other program stored; the modes treat it as text
      }
    }
    case ColumnKind::Text:
    case ColumnKind::Memo: {
      std::u16string text = ReadWide(column, isNull);
      return isNull ? Value() : Value(Utf16ToUtf8(text));
    }
  }
  return std::monostate{};
}

// One Row serves the whole result, and `take` may move its content away, so its reference is good
// only during the call.
void OdbcStatement::FetchEach(const std::vector<ColumnInfo>& columns, const std::function<void(Row&)>& take) {
  for (Row row;;) {
    SQLRETURN result = SQLFetch(handle_.Get());
    if (result == SQL_NO_DATA) break;
    Check(result);
    // Gives the row its cells back after `take` has moved them out, as FetchAll does.
    row.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
      row[i] = ReadCell(static_cast<SQLUSMALLINT>(i + 1), columns[i].kind);
    }
    take(row);
  }
}

std::vector<Row> OdbcStatement::FetchAll(const std::vector<ColumnInfo>& columns) {
  std::vector<Row> rows;
  FetchEach(columns, [&](Row& row) { rows.push_back(std::move(row)); });
  return rows;
}

// Answers for the current result only, so ask before Close or Finish drops it. ODBC gives -1 where
// the count is not known.
std::int64_t OdbcStatement::RowsChanged() {
  SQLLEN count = 0;
  Check(SQLRowCount(handle_.Get(), &count));
  return count;
}

// Drops the cursor and any results still to come but keeps the prepared text and the bindings.
// Without an open cursor it does nothing, so it can be called at any time.
void OdbcStatement::Close() {
  SQLFreeStmt(handle_.Get(), SQL_CLOSE);
}

// The statements of a batch after the first report their errors only when reached.
void OdbcStatement::Finish() {
  // Rows not yet fetched are passed over. A failure throws before the Close below; the cursor then
  // stays open until ExecuteSameTypes' handler or the next run closes it.
  SQLRETURN result;
  while ((result = SQLMoreResults(handle_.Get())) != SQL_NO_DATA) Check(result);
  Close();
}

}  // namespace zv
