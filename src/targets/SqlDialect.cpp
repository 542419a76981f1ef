#include "targets/SqlDialect.h"

#include <regex>

#include "targets/ServerCollation.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"
#include "toolkit/SqlText.h"

namespace zv {
namespace {

// Procedure, parameter and column names go into the text itself, so they must be plain.
const std::string& PlainName(const std::string& name) {
  static const std::regex kPlain(R"(@?[A-Za-z_][A-Za-z0-9_]*)");
  if (!std::regex_match(name, kPlain)) throw Error("名称只能由字母、数字和下划线组成：" + name);
  return name;
}

// EXEC with every input bound and every output received in a variable of its own name,
// selected at the end: FreeTDS hands back no output parameters of a parameterised batch,
// and SET NOCOUNT ON keeps row counts from coming before that one row.
class SqlServer : public SqlDialect {
 public:
  std::string Translate(std::string_view sql) const override { return std::string(sql); }
  std::string TextCollation() const override { return {}; }
  bool MoneyAsTicks() const override { return false; }

  ProcedureText CallProcedure(const std::string& name, const std::vector<ProcedureParam>& params) const override {
    ProcedureText text{"SET NOCOUNT ON;\n", {}};
    std::string arguments, outputs;
    for (const ProcedureParam& param : params) {
      const std::string& variable = PlainName(param.name);
      if (!param.output) {
        arguments += (arguments.empty() ? " " : ", ") + variable + " = ?";
        continue;
      }
      text.sql += "DECLARE " + variable + " " + VariableType(param.value) + ";\nSET " + variable + " = ?;\n";
      text.values.push_back(param.value);
      arguments += (arguments.empty() ? " " : ", ") + variable + " = " + variable + " OUTPUT";
      outputs += (outputs.empty() ? "" : ", ") + variable;
    }
    for (const ProcedureParam& param : params) {
      if (!param.output) text.values.push_back(param.value);
    }
    text.sql += "EXEC " + PlainName(name) + arguments + ";\n";
    if (!outputs.empty()) text.sql += "SELECT " + outputs + ";\n";
    return text;
  }

  // An application lock owned by the session: the server drops it with the connection,
  // also when the program dies. Its result is 0 or 1 when granted, negative when not.
  std::string HoldForRun() const override {
    return "SET NOCOUNT ON;\n"
           "DECLARE @granted int;\n"
           "EXEC @granted = sp_getapplock @Resource = N'zvupgrade', @LockMode = N'Exclusive', "
           "@LockOwner = N'Session', @LockTimeout = 0;\n"
           "SELECT @granted;\n";
  }

  // COLLATIONPROPERTY answers a sql_variant, which not every driver reads: made an int.
  std::string CodePage() const override {
    return "SELECT CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), "
           "DATABASEPROPERTYEX(DB_NAME(), 'Collation')), 'CodePage'))";
  }

  std::string DatabaseCollation() const override {
    return "SELECT CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation'))";
  }

  // The calls in a loop, each id kept in a table variable in its turn: T-SQL that SQL Server
  // 2000 runs.
  IdsText SysIds(const std::string& table, const std::string& field, int count) const override {
    return {{"SET NOCOUNT ON;\n"
             "DECLARE @ids TABLE (n int IDENTITY(1, 1) PRIMARY KEY, id int);\n"
             "DECLARE @id int;\n"
             "DECLARE @left int;\n"
             "SET @left = ?;\n"
             "WHILE @left > 0\n"
             "BEGIN\n"
             "  SET @id = NULL;\n"
             "  EXEC G_GetSysID @_TableName = ?, @_FieldName = ?, @nID = @id OUTPUT;\n"
             "  INSERT INTO @ids (id) VALUES (@id);\n"
             "  SET @left = @left - 1;\n"
             "END;\n"
             "SELECT id FROM @ids ORDER BY n;\n",
             {std::int64_t{count}, table, field}},
            false};
  }

 private:
  static std::string VariableType(const Value& value) {
    if (std::holds_alternative<std::int64_t>(value)) return "int";
    if (std::holds_alternative<std::string>(value)) return "nvarchar(4000)";
    throw Error("存储过程的输出参数只能是整数或文本");
  }
};

class Embedded : public SqlDialect {
 public:
  std::string Translate(std::string_view sql) const override { return TranslateToSqlite(sql); }
  std::string TextCollation() const override { return std::string(" collate ") + kServerCollation; }
  bool MoneyAsTicks() const override { return true; }

  // G_GetSysID's promise: every id above every id handed out before for that table and
  // column and above every id present in the column.
  ProcedureText CallProcedure(const std::string& name, const std::vector<ProcedureParam>& params) const override {
    if (!SameName(name, "G_GetSysID") || params.size() != 3) throw Error("没有这个存储过程：" + name);
    auto* table = std::get_if<std::string>(&params[0].value);
    auto* field = std::get_if<std::string>(&params[1].value);
    if (!table || !field) throw Error("G_GetSysID 的表名和列名必须是文本");
    return RaiseCounter(*table, *field, 1);
  }

  // `count` calls raise the counter by `count` at once: the highest comes back.
  IdsText SysIds(const std::string& table, const std::string& field, int count) const override {
    return {RaiseCounter(table, field, count), true};
  }

  // Reached through ODBC the stand-in serves the tests of that backend alone; a run on the
  // embedded database locks its file through its own connection.
  std::string HoldForRun() const override { return "select 0"; }
  // The stand-in keeps Unicode alone, but counts and flags texts as a Chinese server would.
  std::string CodePage() const override { return "select 936"; }

  // The server's comparison is registered under the server collation's name.
  std::string DatabaseCollation() const override { return std::string("select '") + kServerCollation + "'"; }

 private:
  // Begins with "with" because the SQLite ODBC driver hands back rows only of statements
  // that begin with select or with.
  static ProcedureText RaiseCounter(const std::string& table, const std::string& field, int by) {
    std::string step = std::to_string(by);
    return {"with wanted (TableName, FieldName) as (select ?, ?) "
            "insert into G_Sys_IdCounter (TableName, FieldName, LastID) "
            "select TableName, FieldName, (select coalesce(max(" + QuoteIdentifier(PlainName(field)) + "), 0) + " + step +
                " from " + QuoteIdentifier(PlainName(table)) + ") from wanted where true "
            "on conflict (TableName, FieldName) do update set LastID = max(LastID + " + step + ", excluded.LastID) "
            "returning LastID",
            {AsciiLower(table), AsciiLower(field)}};
  }
};

}  // namespace

const SqlDialect& SqlServerDialect() {
  static const SqlServer dialect;
  return dialect;
}

const SqlDialect& EmbeddedDialect() {
  static const Embedded dialect;
  return dialect;
}

void TakeOutputs(std::vector<ProcedureParam>& params, const ResultSet& result) {
  std::size_t column = 0;
  for (ProcedureParam& param : params) {
    if (!param.output) continue;
    if (result.rows.empty() || column >= result.rows[0].size()) throw Error("存储过程没有返回输出参数 " + param.name);
    param.value = result.rows[0][column++];
  }
}

}  // namespace zv
