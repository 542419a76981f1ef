#include "targets/OdbcConnection.h"

#include <algorithm>
#include <iterator>
#include <set>

#include "targets/DeclaredType.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "toolkit/Unicode.h"

namespace zv {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 10;
constexpr int kCommandTimeoutSeconds = 30;
constexpr std::size_t kStatementCacheSize = 256;

std::string CatalogText(const OdbcStatement& statement, SQLUSMALLINT column) {
  char buffer[256];
  SQLLEN indicator = 0;
  SQLGetData(statement.Handle().Get(), column, SQL_C_CHAR, buffer, sizeof buffer, &indicator);
  return indicator == SQL_NULL_DATA ? std::string() : std::string(buffer);
}

// Why a connection failed: first in the user's words, as far as the SQLSTATEs tell (the
// more telling first; FreeTDS gives a server's refusal of a login 42000), then in the
// driver's. A refused login is refused by every driver alike.
ConnectFailed ConnectFailure(const OdbcHandle& connection) {
  struct Reason {
    const char* state;
    const char* words;
    bool loginRefused;
  };
  static const Reason kReasons[] = {
      {"28000", "服务器拒绝了登录，请检查登录名、密码和数据库名", true},
      {"42000", "服务器拒绝了登录，请检查登录名、密码和数据库名", true},
      {"HYT00", "服务器在10秒内没有应答", false},
      {"HYT01", "服务器在10秒内没有应答", false},
      {"08S01", "连不上服务器，请检查服务器名、端口和网络，并确认SQL Server正在运行", false},
      {"08001", "连不上服务器", false},
  };
  std::vector<OdbcHandle::Diagnostic> records = connection.DiagnosticRecords();
  for (const Reason& known : kReasons) {
    if (std::any_of(records.begin(), records.end(), [&](const auto& record) { return record.state == known.state; })) {
      return ConnectFailed(known.words, connection.Diagnostics(), known.loginRefused);
    }
  }
  return ConnectFailed("", connection.Diagnostics(), false);
}

}  // namespace

OdbcConnection::OdbcConnection(const std::string& connectionString, const SqlDialect* dialect,
                               DialectChooser choose)
    : dialect_(dialect), connection_(SQL_HANDLE_DBC, environment_.Get()) {
  SetConnectionAttribute(SQL_ATTR_LOGIN_TIMEOUT, kLoginTimeoutSeconds, "无法设置3.0版本数据库的登录超时");
  SetConnectionAttribute(SQL_ATTR_CONNECTION_TIMEOUT, kLoginTimeoutSeconds, "无法设置3.0版本数据库的连接超时");
  std::u16string text = Utf8ToUtf16(connectionString);
  SQLRETURN result = SQLDriverConnectW(connection_.Get(), nullptr, WideArgument(text),
                                       static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  ++traffic_.roundTrips;
  if (!SQL_SUCCEEDED(result)) throw ConnectFailure(connection_);
  if (choose) dialect_ = &choose(DbmsName());
  ReadCodePage(dialect_->CodePage());
}

void OdbcConnection::SetConnectionAttribute(SQLINTEGER attribute, SQLULEN value, std::string_view sentence) {
  connection_.Check(SQLSetConnectAttrW(connection_.Get(), attribute, reinterpret_cast<SQLPOINTER>(value), 0), sentence);
}

OdbcConnection::~OdbcConnection() {
  try {
    CommitWrites();
  } catch (const std::exception&) {
    // an error is already on its way, or the connection is gone: the open batch is lost
  }
  statements_.clear();
  SQLDisconnect(connection_.Get());
}

OdbcStatement OdbcConnection::Fresh(int timeoutSeconds) const {
  return OdbcStatement(connection_, timeoutSeconds, dialect_->MoneyAsTicks());
}

// Statements are prepared once per text: the insert of a table's rows, a lookup's select.
OdbcStatement& OdbcConnection::Prepared(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) return *found->second;
  if (statements_.size() >= kStatementCacheSize) {
    CommitWrites();  // the open batch refers to its statements
    statements_.clear();
    tableOf_.clear();
  }
  auto statement = std::make_unique<OdbcStatement>(connection_, kCommandTimeoutSeconds, dialect_->MoneyAsTicks());
  statement->Prepare(dialect_->Translate(sql));
  ++traffic_.roundTrips;
  return *statements_.emplace(sql, std::move(statement)).first->second;
}

// Columns that show a table's column take its declared kind and length, whether the
// driver names the table or the select has only one; the others (counts, expressions) what
// their SQL type says. `table` is set when every column comes from the one same table.
std::vector<ColumnInfo> OdbcConnection::ResultColumns(const std::string& sql, OdbcStatement& statement,
                                                      std::string& table) {
  std::optional<std::string> single = SingleTableOf(sql);
  std::vector<ColumnInfo> columns;
  std::set<std::string> tables;
  for (OdbcStatement::ResultColumn& described : statement.DescribeResult()) {
    ColumnInfo column = described.column;
    std::string from = described.baseTable.empty() ? single.value_or("") : described.baseTable;
    std::string shown = described.baseColumn.empty() ? column.name : described.baseColumn;
    if (!from.empty()) {
      const TableInfo& info = Table(from);
      auto declared = std::find_if(info.columns.begin(), info.columns.end(),
                                   [&](const ColumnInfo& c) { return SameName(c.name, shown); });
      if (declared != info.columns.end()) {
        column = *declared;
        column.name = described.column.name;  // the result's own label, an alias included
      }
    }
    tables.insert(column.table);
    columns.push_back(std::move(column));
  }
  table = tables.size() == 1 ? *tables.begin() : "";
  return columns;
}

ResultSet OdbcConnection::Select(const std::string& sql, const std::vector<Value>& params) {
  SendWaiting();
  OdbcStatement& statement = Prepared(sql);
  statement.Execute(params);
  ++sent_;
  CountExecute(false);
  ResultSet result;
  if (statement.SkipToRows()) {
    result.columns = ResultColumns(sql, statement, result.table);
    result.rows = statement.FetchAll(result.columns);
  }
  statement.Close();
  return result;
}

// Row by row from the driver; the cursor is closed also when `take` fails.
void OdbcConnection::ForEachRow(const std::string& sql, const std::function<void(const Row&)>& take) {
  SendWaiting();
  OdbcStatement& statement = Prepared(sql);
  statement.Execute({});
  ++sent_;
  CountExecute(false);
  try {
    if (statement.SkipToRows()) {
      std::string table;
      statement.FetchEach(ResultColumns(sql, statement, table), take);
    }
  } catch (...) {
    statement.Close();
    throw;
  }
  statement.Close();
}

// Within the open batch, after the rows waiting: a failure commits those before it. An
// insert of one row needs no answer but its one row, and waits in an array like any row.
std::int64_t OdbcConnection::Execute(const std::string& sql, const std::vector<Value>& params) {
  lookups_.Written(sql);
  if (InsertsOneRow(sql)) return Queue(sql, Prepared(sql), params);
  SendWaiting();
  OdbcStatement& statement = Prepared(sql);
  OpenBatch();
  try {
    statement.Execute(params);
  } catch (...) {
    EndBatch(SQL_COMMIT);
    throw;
  }
  ++sent_;
  CountExecute(true);
  std::int64_t changed = statement.RowsChanged();
  statement.Finish();
  batch_.push_back({&statement, params, record_});
  CommitWhenDue();
  return changed;
}

std::int64_t OdbcConnection::ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) {
  Row values;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (picked[i]) values.push_back(row[i]);
  }
  lookups_.Inserted(sql, row, picked);
  return Queue(sql, Prepared(sql), std::move(values));
}

std::int64_t OdbcConnection::Queue(const std::string& sql, OdbcStatement& statement, Row values) {
  OpenBatch();
  SendOtherRowsOfItsTable(sql, statement);
  batch_.push_back({&statement, std::move(values), record_});
  std::vector<std::size_t>& waiting = waiting_[&statement];
  waiting.push_back(batch_.size() - 1);
  if (waiting.size() >= kArrayRows) SendArray(&statement, waiting);
  CommitWhenDue();
  return 1;
}

// Runs long and on its own: the batch before it is committed first, and it after.
std::int64_t OdbcConnection::ExecuteUntimed(const std::string& sql) {
  CommitWrites();
  lookups_.Written(sql);
  OpenBatch();
  std::int64_t changed = 0;
  try {
    OdbcStatement statement = Fresh(0);
    statement.ExecuteDirect(dialect_->Translate(sql), {});
    ++sent_;
    CountExecute(true);
    changed = statement.RowsChanged();
    statement.Finish();
  } catch (...) {
    EndBatch(SQL_ROLLBACK);
    throw;
  }
  EndBatch(SQL_COMMIT);
  return changed;
}

void OdbcConnection::SetAutocommit(bool on) {
  SetConnectionAttribute(SQL_ATTR_AUTOCOMMIT, on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF, "3.0版本数据库无法切换自动提交");
  autocommit_ = on;
  ++traffic_.roundTrips;  // the drivers of SQL Server tell the server at once
}

// All statements of the batch or, on an error, none of them.
void OdbcConnection::ExecuteBatch(const std::vector<BatchStatement>& statements) {
  CommitWrites();
  OpenBatch();
  try {
    for (const BatchStatement& batched : statements) {
      lookups_.Written(batched.sql);
      OdbcStatement& statement = Prepared(batched.sql);
      statement.Execute(batched.params);
      ++sent_;
      CountExecute(true);
      statement.Finish();
    }
  } catch (...) {
    EndBatch(SQL_ROLLBACK);
    throw;
  }
  EndBatch(SQL_COMMIT);
}

// A batch is a transaction. Autocommit goes off at the first write and stays off, since
// switching it costs an exchange with the server each time; batches end by SQLEndTran.
void OdbcConnection::OpenBatch() {
  if (inBatch_) return;
  if (autocommit_) SetAutocommit(false);
  autocommit_ = false;
  inBatch_ = true;
  batchOpened_ = std::chrono::steady_clock::now();
}

// A table's rows reach it in the order written, which numbers them where the table numbers
// its rows itself: the rows another insert text of the table holds go first.
void OdbcConnection::SendOtherRowsOfItsTable(const std::string& sql, OdbcStatement& statement) {
  auto known = tableOf_.find(&statement);
  if (known == tableOf_.end()) known = tableOf_.emplace(&statement, AsciiLower(WrittenTable(sql).value_or(sql))).first;
  const std::string& table = known->second;
  auto other = waitingFor_.find(table);
  if (other != waitingFor_.end() && other->second != &statement) {
    std::vector<std::size_t>& rows = waiting_[other->second];
    if (!rows.empty()) SendArray(other->second, rows);
  }
  waitingFor_[table] = &statement;
}

// In the order written, the earliest waiting row's array first. Sending may end the batch
// (a refused array), which empties the waiting lists.
void OdbcConnection::SendWaiting() {
  for (;;) {
    auto next = waiting_.end();
    for (auto entry = waiting_.begin(); entry != waiting_.end(); ++entry) {
      if (entry->second.empty()) continue;
      if (next == waiting_.end() || entry->second.front() < next->second.front()) next = entry;
    }
    if (next == waiting_.end()) return;
    SendArray(next->first, next->second);
  }
}

// One parameter array; a refused one is sent again row by row to find the fault.
void OdbcConnection::SendArray(OdbcStatement* statement, std::vector<std::size_t>& rows) {
  std::vector<const Row*> values;
  values.reserve(rows.size());
  for (std::size_t at : rows) values.push_back(&batch_[at].values);
  try {
    statement->ExecuteArray(values);
  } catch (const Error&) {
    SendAgainUpToTheFault();
    return;
  }
  sent_ += rows.size();
  CountExecute(true);
  rows.clear();
}

void OdbcConnection::EndBatch(SQLSMALLINT completion) {
  if (!inBatch_) return;
  if (completion == SQL_ROLLBACK) lookups_.Forget();  // it holds rows that are undone
  batch_.clear();
  waiting_.clear();
  waitingFor_.clear();
  inBatch_ = false;
  ++traffic_.roundTrips;
  if (completion == SQL_COMMIT) ++traffic_.commits;
  connection_.Check(SQLEndTran(SQL_HANDLE_DBC, connection_.Get(), completion),
                    completion == SQL_COMMIT ? "3.0版本数据库无法提交" : "3.0版本数据库无法撤销");
}

void OdbcConnection::CommitWhenDue() {
  if (batch_.size() >= kBatchRows || std::chrono::steady_clock::now() - batchOpened_ >= kBatchAge) CommitWrites();
}

void OdbcConnection::CommitWrites() {
  SendWaiting();
  EndBatch(SQL_COMMIT);
}

// Drivers differ in what an array leaves behind when a row of it is refused (the SQLite
// driver stops there, SQL Server may go on past it): the batch is rolled back and sent
// again row by row, in the order written, up to the refused row. The rows before it are
// committed; the refused one is named by its 2.3 record.
void OdbcConnection::SendAgainUpToTheFault() {
  std::vector<Written> batch = std::move(batch_);
  EndBatch(SQL_ROLLBACK);
  OpenBatch();
  for (Written& written : batch) {
    try {
      written.statement->Execute(written.values);
      ++sent_;
      CountExecute(true);
      written.statement->Finish();
    } catch (const ValueRefused& e) {
      EndBatch(SQL_COMMIT);
      if (written.record.empty()) throw;
      throw SourceValueError(ValueRefused::InRecord(written.record, e.what()));
    } catch (const TargetError& e) {
      EndBatch(SQL_COMMIT);
      if (written.record.empty()) throw;
      throw TargetError("写入 " + written.record + " 时出错：" + e.what());
    } catch (...) {
      EndBatch(SQL_COMMIT);
      throw;
    }
  }
  EndBatch(SQL_COMMIT);  // the refusal passed: every row is in
}

// Run once and not prepared; the output parameters come back as the text's last select.
ResultSet OdbcConnection::RunOnce(const std::string& sql, const std::vector<Value>& values) {
  OdbcStatement statement = Fresh(kCommandTimeoutSeconds);
  statement.ExecuteDirect(sql, values);
  ++sent_;
  CountExecute(false);
  ResultSet result;
  if (statement.SkipToRows()) {
    result.columns = ResultColumns(sql, statement, result.table);
    result.rows = statement.FetchAll(result.columns);
  }
  return result;
}

// The procedure's writes (G_GetSysID's counter) are committed with the batch.
void OdbcConnection::CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) {
  SendWaiting();
  OpenBatch();
  ProcedureText call = dialect_->CallProcedure(name, params);
  TakeOutputs(params, RunOnce(call.sql, call.values));
  if (autocommit_) ++traffic_.commits;  // a procedure writes: G_GetSysID its counter
}

std::vector<Value> OdbcConnection::SysIds(const std::string& table, const std::string& field, int count) {
  if (count <= 1) return Connection::SysIds(table, field, count);
  SendWaiting();
  OpenBatch();
  SqlDialect::IdsText ids = dialect_->SysIds(table, field, count);
  std::vector<Value> answered;
  for (Row& row : RunOnce(ids.text.sql, ids.text.values).rows) answered.push_back(std::move(row.at(0)));
  if (!ids.answersHighest || answered.size() != 1 || IsNull(answered[0])) return answered;
  std::int64_t highest = modes::ReadInteger(answered[0]);
  answered.clear();
  for (std::int64_t id = highest - count + 1; id <= highest; ++id) answered.emplace_back(id);
  return answered;
}

void RequireLockGranted(const ResultSet& answer, const std::string& database) {
  bool answered = answer.rows.size() == 1 && answer.rows[0].size() == 1 && !IsNull(answer.rows[0][0]);
  std::int64_t code = answered ? modes::ReadInteger(answer.rows[0][0]) : -999;
  const std::string held = "3.0数据库“" + database + "”";
  switch (code) {
    case 0:
    case 1: return;
    case -1: throw TargetInUse("另一个升级正在使用" + held + "：请等它结束后再开始升级");
    case -2: throw TargetError("SQL Server 取消了对" + held + "的占用申请（sp_getapplock 返回 -2）：请稍后重新开始升级");
    case -3:
      throw TargetError("SQL Server 在占用" + held + "时遇到死锁，拒绝了这次申请（sp_getapplock 返回 -3）：请稍后重新开始升级");
    default:
      throw TargetError("无法占用" + held + "（sp_getapplock 返回 " + std::to_string(code) +
                        "，调用出错）：请检查登录名是否有执行 sp_getapplock 的权限");
  }
}

void OdbcConnection::HoldForRun() {
  CommitWrites();
  ResultSet answer = RunOnce(dialect_->HoldForRun(), {});
  SQLWCHAR name[256] = {};
  SQLINTEGER bytes = 0;
  SQLGetConnectAttrW(connection_.Get(), SQL_ATTR_CURRENT_CATALOG, name, sizeof name - sizeof *name, &bytes);
  RequireLockGranted(answer, WideResult(name, std::size(name)));
  ResultSet collation = RunOnce(dialect_->DatabaseCollation(), {});
  bool named = !collation.rows.empty() && !collation.rows[0].empty();
  const std::string* text = named ? std::get_if<std::string>(&collation.rows[0][0]) : nullptr;
  lookups_.Hold(text ? *text : "");
}

ResultSet OdbcConnection::SelectFirstMatching(const std::string& table, const std::string& columns,
                                              const std::vector<ColumnEquals>& conditions) {
  if (std::optional<ResultSet> held = lookups_.First(table, columns, conditions)) return std::move(*held);
  return SelectFirstMatchingWith(table, columns, conditions, dialect_->TextCollation());
}

// From the driver's catalog: columns with type, length and key, read once per table.
const TableInfo& OdbcConnection::Table(const std::string& name) {
  std::string key = AsciiLower(name);
  if (auto found = tables_.find(key); found != tables_.end()) return found->second;
  OdbcStatement columns = Fresh(kCommandTimeoutSeconds);
  std::u16string pattern = AsciiArgument(name);
  columns.Handle().Check(SQLColumnsW(columns.Handle().Get(), nullptr, 0, nullptr, 0, WideArgument(pattern),
                                     static_cast<SQLSMALLINT>(pattern.size()), nullptr, 0),
                         "3.0版本数据库无法列出表" + name + "的列");
  ++sent_;
  ++traffic_.roundTrips;
  TableInfo info;
  // An underscore in the name is a wildcard to the catalog: keep the rows of this table only.
  while (SQL_SUCCEEDED(SQLFetch(columns.Handle().Get()))) {
    std::string table = CatalogText(columns, 3);
    if (!SameName(table, name)) continue;
    info.name = table;
    info.columns.push_back(DescribeColumn(CatalogText(columns, 4),
                                          DeclaredFromCatalog(CatalogText(columns, 6), CatalogText(columns, 7)), table));
  }
  if (info.columns.empty()) throw TargetError("3.0版本数据库中没有表" + name);
  OdbcStatement keys = Fresh(kCommandTimeoutSeconds);
  std::u16string realName = AsciiArgument(info.name);
  keys.Handle().Check(SQLPrimaryKeysW(keys.Handle().Get(), nullptr, 0, nullptr, 0, WideArgument(realName),
                                      static_cast<SQLSMALLINT>(realName.size())),
                      "3.0版本数据库无法列出表" + name + "的主键");
  ++sent_;
  ++traffic_.roundTrips;
  std::vector<std::pair<int, std::string>> keyColumns;
  while (SQL_SUCCEEDED(SQLFetch(keys.Handle().Get()))) {
    keyColumns.emplace_back(std::stoi(CatalogText(keys, 5)), CatalogText(keys, 4));
  }
  std::sort(keyColumns.begin(), keyColumns.end());
  for (auto& [order, column] : keyColumns) info.primaryKey.push_back(column);
  return tables_.emplace(key, std::move(info)).first->second;
}

std::string OdbcConnection::DbmsName() {
  std::u16string name(128, u'\0');
  SQLSMALLINT bytes = 0;
  connection_.Check(SQLGetInfoW(connection_.Get(), SQL_DBMS_NAME, WideArgument(name),
                                static_cast<SQLSMALLINT>(name.size() * sizeof(char16_t)), &bytes),
                    "3.0版本数据库的驱动程序没有说出数据库的种类");
  ++traffic_.roundTrips;
  name.resize(std::min<std::size_t>(static_cast<std::size_t>(bytes) / sizeof(char16_t), name.size() - 1));
  return Utf16ToUtf8(name);
}

}  // namespace zv
