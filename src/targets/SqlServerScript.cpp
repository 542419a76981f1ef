#include "targets/SqlServerScript.h"

#include <algorithm>
#include <regex>
#include <string_view>

#include "targets/EmbeddedSchemaText.h"
#include "targets/ServerCollation.h"

namespace zv {
namespace {

// The same promise as the embedded database's: a new id above every id handed out before
// for that table and column and above every id present in the column.
constexpr const char* kGetSysIdProcedure = R"(CREATE PROCEDURE G_GetSysID
  @_TableName varchar(50),
  @_FieldName varchar(50),
  @nID int OUTPUT
AS
BEGIN
  SET NOCOUNT ON;
  DECLARE @last int;
  DECLARE @highest int;
  DECLARE @sql nvarchar(400);
  IF NOT EXISTS (SELECT 1 FROM INFORMATION_SCHEMA.COLUMNS
                 WHERE TABLE_NAME = @_TableName AND COLUMN_NAME = @_FieldName)
  BEGIN
    RAISERROR (N'G_GetSysID: no column %s in table %s', 16, 1, @_FieldName, @_TableName);
    RETURN;
  END;
  SET @sql = N'SELECT @m = MAX(' + QUOTENAME(@_FieldName) + N') FROM ' + QUOTENAME(@_TableName);
  BEGIN TRANSACTION;
  SET @last = 0;
  SELECT @last = LastID FROM G_Sys_IdCounter WITH (UPDLOCK, HOLDLOCK)
    WHERE TableName = LOWER(@_TableName) AND FieldName = LOWER(@_FieldName);
  EXEC sp_executesql @sql, N'@m int OUTPUT', @m = @highest OUTPUT;
  SET @nID = CASE WHEN ISNULL(@highest, 0) > @last THEN ISNULL(@highest, 0) ELSE @last END + 1;
  UPDATE G_Sys_IdCounter SET LastID = @nID
    WHERE TableName = LOWER(@_TableName) AND FieldName = LOWER(@_FieldName);
  IF @@ROWCOUNT = 0
    INSERT INTO G_Sys_IdCounter (TableName, FieldName, LastID)
      VALUES (LOWER(@_TableName), LOWER(@_FieldName), @nID);
  COMMIT TRANSACTION;
END;
)";

// Text literals as N'...' so that Chinese preset texts survive any database code page.
std::string NationalLiterals(std::string_view line) {
  std::string out;
  bool inText = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '\'' && !inText) {
      out += "N'";
      inText = true;
    } else if (c == '\'' && i + 1 < line.size() && line[i + 1] == '\'') {
      out += "''";
      ++i;
    } else {
      out += c;
      if (c == '\'') inText = false;
    }
  }
  return out;
}

// The schema description in SQL Server's words: a self-numbering key is an identity
// column, text columns compare by the 3.0 server's collation, and preset texts are national
// literals.
std::string SchemaInTsql() {
  static const std::regex kSelfNumbering(R"(\binteger primary key\b)");
  static const std::regex kTextType(R"(\b(n?varchar\(\d+\)))");
  static const std::string kCollated = std::string("$1 collate ") + kServerCollation;
  std::string_view text = kEmbeddedSchemaText;
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = std::min(text.find('\n', pos), text.size());
    std::string line(text.substr(pos, end - pos));
    if (line.starts_with("insert ")) line = NationalLiterals(line);
    else if (!line.starts_with("--")) {
      line = std::regex_replace(line, kSelfNumbering, "int identity(1, 1) primary key");
      line = std::regex_replace(line, kTextType, kCollated);
    }
    out += line + '\n';
    pos = end + 1;
  }
  return out;
}

// The hold a run takes (the session's application lock, see SqlDialect), taken first: while
// a run holds the database the script is refused, and NOEXEC leaves every later batch of the
// session unexecuted. The server drops the lock with the session.
constexpr const char* kHoldTheDatabase =
    "DECLARE @granted int;\n"
    "EXEC @granted = sp_getapplock @Resource = N'zvupgrade', @LockMode = N'Exclusive', @LockOwner = N'Session', "
    "@LockTimeout = 0;\n"
    "IF @granted < 0 BEGIN RAISERROR (N'3.0版本数据库正在使用中！另一个升级正在使用这个数据库，脚本没有执行：请等它结束后再运行', "
    "16, 1); SET NOEXEC ON; END;\n"
    "GO\n";
constexpr const char* kLetTheDatabaseGo =
    "EXEC sp_releaseapplock @Resource = N'zvupgrade', @LockOwner = N'Session';\n"
    "GO\n";

}  // namespace

std::string SqlServerSchemaScript() {
  return std::string("-- The stand-in 3.0 schema for SQL Server, written by \"zvupgrade init-target --sql mssql\".\n"
                     "-- Run it once in an empty database, for example:\n"
                     "--   sqlcmd -S SERVER -U LOGIN -d zvra30 -i zv30-mssql.sql\n"
                     "SET NOCOUNT ON;\n") +
         kHoldTheDatabase + SchemaInTsql() + "GO\n\n" + kGetSysIdProcedure + "GO\n" + kLetTheDatabaseGo;
}

}  // namespace zv
