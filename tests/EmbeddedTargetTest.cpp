/*
 * Checks the making of an embedded SQLite target, first through CreateEmbeddedTarget and then
 * through the built program's commands. The direct tests look at the schema, the preset rows and
 * the protection of an existing file. The command tests run the program in a shell and judge it by
 * exit code and output, and those with Chinese paths open the resulting database as well. Each
 * test works in its own TempDir.
 */
#include "targets/EmbeddedTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "JetWriter.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "toolkit/Error.h"
#include "toolkit/Query.h"
#include "targets/SqliteConnection.h"

using namespace zv;

TEST(EmbeddedTarget, HoldsTheSchemaAndThePresetRows) {
  TempDir dir;
  EmbeddedTargetSummary summary = CreateEmbeddedTarget(dir.File("zv30.db"), false);
  // The count is repeated in the overwrite and command tests below, so a table added to the schema
  // changes all three.
  EXPECT_EQ(summary.tables, 162);
  EXPECT_GT(summary.presetRows.at("G_Cfg_DefineField"), 0);
  EXPECT_GT(summary.presetRows.at("G_Cfg_Sys"), 0);

  SqliteConnection db(dir.File("zv30.db"));
  Query flags(db);
  flags.SetSql("select FlagID from G_Cfg_RecordFlag order by FlagID");
  flags.Open();
  std::vector<std::int64_t> ids;
  for (; !flags.Eof(); flags.Next()) ids.push_back(flags.FieldByName("FlagID").AsInteger());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{18, 19, 20, 21, 22, 23, 26, 27, 28, 29, 30, 31, 32, 33, 110}));

  // The table is asked for in lower case and must come back with the spelling of the schema.
  const TableInfo& trades = db.Table("g_trade_tradelist");
  EXPECT_EQ(trades.name, "G_Trade_TradeList");
  EXPECT_EQ(trades.primaryKey, std::vector<std::string>{"TradeID"});
}

TEST(EmbeddedTarget, RefusesToOverwriteUnlessAsked) {
  TempDir dir;
  std::string path = dir.File("zv30.db");
  std::ofstream(path) << "keep me";
  EXPECT_THROW(CreateEmbeddedTarget(path, false), Error);
  // The first byte is still the k of "keep me", so the refused call did not truncate the file.
  EXPECT_EQ((std::ifstream(path).rdbuf()->sgetc()), 'k');
  EXPECT_EQ(CreateEmbeddedTarget(path, true).tables, 162);
}

// The same command runs twice: the first makes the file, the second must fail because it now
// exists. A target without the "sqlite:" prefix gives exit code 2. The redirection puts error
// messages into the output that is searched.
TEST(EmbeddedTarget, InitTargetCommandSaysWhatItMade) {
  TempDir dir;
  std::string command = std::string(ZVUPGRADE_BINARY) + " init-target sqlite:" + dir.File("t.db") + " 2>&1";
  std::string output;
  EXPECT_EQ(RunCommand(command, output), 0);
  EXPECT_NE(output.find("共 162 个表"), std::string::npos) << output;
  EXPECT_NE(RunCommand(command, output), 0);
  EXPECT_NE(output.find("已经存在"), std::string::npos) << output;
  EXPECT_EQ(RunCommand(std::string(ZVUPGRADE_BINARY) + " init-target nowhere 2>&1", output), 2);
}

// A target named in Chinese, in a folder named in Chinese, is made under that name.
TEST(EmbeddedTarget, InitTargetKeepsAChineseName) {
  TempDir dir;
  // Going through PathFromUtf8 matters on Windows, where a path built from a narrow string is not
  // taken as UTF-8.
  std::filesystem::create_directory(zv::PathFromUtf8(dir.File("升级")));
  std::string target = dir.File("升级/目标数据库.db");
  std::string output;
  EXPECT_EQ(RunCommand(std::string(ZVUPGRADE_BINARY) + " init-target \"sqlite:" + target + "\" 2>&1", output), 0)
      << output;
  EXPECT_NE(output.find("已新建内嵌的3.0数据库 " + target), std::string::npos) << output;
  EXPECT_TRUE(std::filesystem::is_regular_file(zv::PathFromUtf8(target)));
  SqliteConnection db(target);
  EXPECT_EQ(db.Table("g_cfg_sys").name, "G_Cfg_Sys");
}

// The whole job through the program, on Windows too: a 2.3 file and a 3.0 database with
// Chinese names in a Chinese folder are checked and upgraded, and the rows arrive.
TEST(EmbeddedTarget, CheckAndRunUpgradeAChineseNamedFileIntoAChineseNamedTarget) {
  TempDir dir;
  std::filesystem::create_directory(zv::PathFromUtf8(dir.File("升级")));
  std::string source = dir.File("升级/样本二点三.mdb");
  // The quotes are part of the string, since it is pasted into shell commands below.
  std::string target = "\"sqlite:" + dir.File("升级/目标数据库.db") + "\"";
  mdbgen::WriteJet4(mdbgen::MakeSample23(), source);
  std::string program = std::string(ZVUPGRADE_BINARY) + " ";
  std::string output;
  // An assertion that ends the test, because the run further down needs this database.
  ASSERT_EQ(RunCommand(program + "init-target " + target + " 2>&1", output), 0) << output;
  EXPECT_EQ(RunCommand(program + "check --source \"" + source + "\" 2>&1", output), 0) << output;
  EXPECT_EQ(RunCommand(program + "run --source \"" + source + "\" --target " + target + " 2>&1", output), 0) << output;
  EXPECT_NE(output.find("升级完毕"), std::string::npos) << output;
  SqliteConnection db(dir.File("升级/目标数据库.db"));
  EXPECT_FALSE(db.Select("select TradeID from G_Trade_TradeList").rows.empty());
}
