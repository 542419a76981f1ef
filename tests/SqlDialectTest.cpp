/*
 * Compares the T-SQL that the SQL Server dialect builds with whole expected texts or telling
 * fragments, and hands nearly all of it to ExpectParsesAsTsql as well, so that a text must both
 * match and parse. Nothing here opens a connection: bound values are compared as lists, and a
 * procedure's answer is a ResultSet built by hand. Texts with "?" marks pass through
 * WithServerMarks first. The parse check runs the sqlfluff command, so the tests that use it fail
 * where it is not installed.
 */
#include "targets/SqlDialect.h"

#include <gtest/gtest.h>

#include "SqlFluff.h"
#include "targets/SqlServerScript.h"
#include "toolkit/Error.h"

using namespace zv;

namespace {

// The output, marked by the true, carries a starting value of 0 that is bound like the inputs.
// Tests below reach it as index 2, so the order matters.
std::vector<ProcedureParam> GetSysIdParams(const char* table, const char* field) {
  return {{"@_TableName", std::string(table), false},
          {"@_FieldName", std::string(field), false},
          {"@nID", std::int64_t{0}, true}};
}

}  // namespace

TEST(SqlDialect, SqlServerTextsAsSentAndAsTheServerReadsThem) {
  // Both texts of a pair are equal: these forms are T-SQL already and must pass unchanged, though
  // TranslateToSqlite rewrites getdate() for the embedded side.
  struct Case {
    const char* sql;
    const char* sent;
  } cases[] = {
      {"select top 0 * from G_Goods_GoodsList", "select top 0 * from G_Goods_GoodsList"},
      {"insert into G_Goods_EditLog(Operator,OperatorTime) values('系统升级',getdate())",
       "insert into G_Goods_EditLog(Operator,OperatorTime) values('系统升级',getdate())"},
      {"delete from G_sys_NOPlan_pos", "delete from G_sys_NOPlan_pos"},
      {"insert into [G_Cfg_ShopList] ([ShopID], [ShopName]) values (?, ?)",
       "insert into [G_Cfg_ShopList] ([ShopID], [ShopName]) values (?, ?)"},
      {"insert into [G_OA_Notes] default values", "insert into [G_OA_Notes] default values"},
      {"update [G_Cfg_Sys] set [CfgValue] = ? where [CfgKey] = ?",
       "update [G_Cfg_Sys] set [CfgValue] = ? where [CfgKey] = ?"},
      {"select count(*) from [G_Cfg_Sys] where [CfgKey] = ? and [Remark] is null",
       "select count(*) from [G_Cfg_Sys] where [CfgKey] = ? and [Remark] is null"},
  };
  std::vector<std::string> statements;
  for (const auto& c : cases) {
    EXPECT_EQ(SqlServerDialect().Translate(c.sql), c.sent);
    // Gathered so that sqlfluff starts once for the whole table; the ";" keeps neighbours apart
    // when they are joined in one file.
    statements.push_back(WithServerMarks(SqlServerDialect().Translate(c.sql)) + ";\n");
  }
  ExpectParsesAsTsql(statements);
  EXPECT_FALSE(SqlServerDialect().MoneyAsTicks());
  EXPECT_TRUE(EmbeddedDialect().MoneyAsTicks());
}

TEST(SqlDialect, GetSysIdOnSqlServerBindsItsInputsAndSelectsItsOutput) {
  ProcedureText call = SqlServerDialect().CallProcedure("G_GetSysID", GetSysIdParams("G_Trade_TradeList", "TradeID"));
  // An OUTPUT argument must be a variable, so the value goes into @nID first and is selected after
  // the EXEC. NOCOUNT keeps row counts from arriving ahead of that row.
  EXPECT_EQ(call.sql,
            "SET NOCOUNT ON;\n"
            "DECLARE @nID int;\n"
            "SET @nID = ?;\n"
            "EXEC G_GetSysID @_TableName = ?, @_FieldName = ?, @nID = @nID OUTPUT;\n"
            "SELECT @nID;\n");
  // Values follow the marks in the text, not the parameter list: SET stands before EXEC, so the
  // third parameter's 0 is bound first.
  EXPECT_EQ(call.values, (std::vector<Value>{std::int64_t{0}, std::string("G_Trade_TradeList"), std::string("TradeID")}));
  ExpectParsesAsTsql({WithServerMarks(call.sql)});

  // A mark cannot stand for a procedure or parameter name, so names are written into the text and
  // must be refused when they hold more than a name.
  EXPECT_THROW(SqlServerDialect().CallProcedure("G_GetSysID; drop table x", GetSysIdParams("T", "F")), Error);
  std::vector<ProcedureParam> badName = GetSysIdParams("T", "F");
  badName[2].name = "@nID OUTPUT; --";
  EXPECT_THROW(SqlServerDialect().CallProcedure("G_GetSysID", badName), Error);
}

// The ids of the records to come in one exchange: the same call in a loop, each id in its
// turn, in T-SQL that SQL Server 2000 runs; the count, table and column are bound.
TEST(SqlDialect, SeveralIdsOnSqlServerComeInOneBatchInTheirOrder) {
  SqlDialect::IdsText ids = SqlServerDialect().SysIds("G_Customer_CustomerList", "CustomerID", 1000);
  EXPECT_FALSE(ids.answersHighest);
  // Three values even for 1000 ids: the loop runs inside the T-SQL, so table and column are bound
  // once.
  EXPECT_EQ(ids.text.values,
            (std::vector<Value>{std::int64_t{1000}, std::string("G_Customer_CustomerList"), std::string("CustomerID")}));
  EXPECT_NE(ids.text.sql.find("EXEC G_GetSysID @_TableName = ?, @_FieldName = ?, @nID = @id OUTPUT;"), std::string::npos);
  // A table's rows have no order of their own; without ORDER BY the ids could come back in another
  // order than they were drawn.
  EXPECT_NE(ids.text.sql.find("SELECT id FROM @ids ORDER BY n;"), std::string::npos);
  ExpectParsesAsTsql({WithServerMarks(ids.text.sql)});
}

TEST(SqlDialect, OutputsComeFromTheSelectedRowAndNullStaysNull) {
  std::vector<ProcedureParam> params = GetSysIdParams("T", "F");
  TakeOutputs(params, ResultSet{{}, {{std::int64_t{42}}}, ""});
  EXPECT_EQ(params[2].value, Value(std::int64_t{42}));
  // The null must replace the 42 left by the call before, not leave it standing or become 0.
  TakeOutputs(params, ResultSet{{}, {{std::monostate{}}}, ""});
  EXPECT_TRUE(IsNull(params[2].value));
  // Without a row there is no output to take; the throw keeps a caller from using the old value as
  // a new id.
  EXPECT_THROW(TakeOutputs(params, ResultSet{}), Error);
}

TEST(SqlDialect, TheSchemaScriptIsTsqlWithTheProcedureInABatchOfItsOwn) {
  std::string script = SqlServerSchemaScript();
  EXPECT_NE(script.find("create table G_Trade_TradeList ("), std::string::npos);
  EXPECT_NE(script.find("RecID           int identity(1, 1) primary key,"), std::string::npos);
  // SQLite numbers such a column by itself, but SQL Server needs identity; a column left in this
  // form would fail only at the first insert without an id.
  EXPECT_EQ(script.find("  integer primary key"), std::string::npos);
  EXPECT_NE(script.find("  ShopName    nvarchar(50) collate Chinese_PRC_CI_AS default '',\n"), std::string::npos);
  // Without the N prefix the text would pass through the database's code page, which may lack
  // these characters.
  EXPECT_NE(script.find("values (N'ScoreStyle', N'0', N'积分方式');"), std::string::npos);
  EXPECT_NE(script.find("GO\n\nCREATE PROCEDURE G_GetSysID\n  @_TableName varchar(50),\n  @_FieldName varchar(50),\n"
                        "  @nID int OUTPUT\n"),
            std::string::npos);
  ExpectParsesAsTsql(OneOfEachShape(ScriptStatements(script)));
}

// The script takes the hold a run takes before it creates anything, and refuses to go on
// (every later batch left unexecuted) while a run holds the database.
TEST(SqlDialect, TheSchemaScriptHoldsTheDatabaseAsARunDoes) {
  std::vector<std::string> batches = SqlBatches(SqlServerSchemaScript());
  ASSERT_GE(batches.size(), 3u);
  // sp_getapplock returns a negative number when the lock is not granted, and with a time-out of 0
  // it does so at once.
  EXPECT_NE(batches[0].find("EXEC @granted = sp_getapplock @Resource = N'zvupgrade', @LockMode = N'Exclusive', "
                            "@LockOwner = N'Session', @LockTimeout = 0;\n"
                            "IF @granted < 0 BEGIN RAISERROR (N'3.0版本数据库正在使用中！"),
            std::string::npos)
      << batches[0];
  // RAISERROR alone stops only what it is told to, and the batch after the next GO would still
  // run; NOEXEC lasts for the session, so later batches are compiled but not executed.
  EXPECT_NE(batches[0].find("SET NOEXEC ON; END;"), std::string::npos) << batches[0];
  EXPECT_EQ(batches[0].find("create table"), std::string::npos);
  // A session's lock outlives its batches, so without this last one a connection left open would
  // keep runs out.
  EXPECT_EQ(batches.back(), "EXEC sp_releaseapplock @Resource = N'zvupgrade', @LockOwner = N'Session';\n");
}

TEST(SqlDialect, TheRunLockOnSqlServerIsASessionApplockTakenWithoutWaiting) {
  // The resource name is the one in the schema script, which is what makes the two exclude each
  // other. The final SELECT hands the caller the result code, 0 or more when granted.
  EXPECT_EQ(SqlServerDialect().HoldForRun(),
            "SET NOCOUNT ON;\n"
            "DECLARE @granted int;\n"
            "EXEC @granted = sp_getapplock @Resource = N'zvupgrade', @LockMode = N'Exclusive', "
            "@LockOwner = N'Session', @LockTimeout = 0;\n"
            "SELECT @granted;\n");
  ExpectParsesAsTsql({SqlServerDialect().HoldForRun()});
}

// The code page of the database's own collation, read as an int on every server since 2000.
TEST(SqlDialect, TheCodePageOnSqlServerComesFromTheDatabasesCollation) {
  const std::string sql = SqlServerDialect().CodePage();
  // Both property functions return sql_variant, which does not convert implicitly, hence a CONVERT
  // around each.
  EXPECT_EQ(sql,
            "SELECT CONVERT(int, COLLATIONPROPERTY(CONVERT(nvarchar(128), "
            "DATABASEPROPERTYEX(DB_NAME(), 'Collation')), 'CodePage'))");
  ExpectParsesAsTsql({sql});
}

// The run reads which collation the database compares its texts by before it holds its
// lookups; the embedded stand-in compares by the 3.0 server's own.
TEST(SqlDialect, TheDatabaseCollationIsAskedInTsqlThatSqlServer2000Knows) {
  EXPECT_EQ(SqlServerDialect().DatabaseCollation(),
            "SELECT CONVERT(nvarchar(128), DATABASEPROPERTYEX(DB_NAME(), 'Collation'))");
  ExpectParsesAsTsql({SqlServerDialect().DatabaseCollation() + ";\n"});
  EXPECT_EQ(EmbeddedDialect().DatabaseCollation(), "select 'Chinese_PRC_CI_AS'");
}
