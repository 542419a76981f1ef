#include "targets/EmbeddedTarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "RunCommand.h"
#include "TempDir.h"
#include "toolkit/Error.h"
#include "toolkit/Query.h"
#include "targets/SqliteConnection.h"
#include "upgrade/StandardOpener.h"

using namespace zv;

TEST(EmbeddedTarget, HoldsTheSchemaAndThePresetRows) {
  TempDir dir;
  EmbeddedTargetSummary summary = CreateEmbeddedTarget(dir.File("zv30.db"), false);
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

  const TableInfo& trades = db.Table("g_trade_tradelist");
  EXPECT_EQ(trades.name, "G_Trade_TradeList");
  EXPECT_EQ(trades.primaryKey, std::vector<std::string>{"TradeID"});
}

TEST(EmbeddedTarget, RefusesToOverwriteUnlessAsked) {
  TempDir dir;
  std::string path = dir.File("zv30.db");
  std::ofstream(path) << "keep me";
  EXPECT_THROW(CreateEmbeddedTarget(path, false), Error);
  EXPECT_EQ((std::ifstream(path).rdbuf()->sgetc()), 'k');
  EXPECT_EQ(CreateEmbeddedTarget(path, true).tables, 162);
}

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

// A build without the Access reader (Windows) says so for the commands that read a 2.3 file,
// before asking for anything, and exits 2 as for every run that cannot start.
TEST(EmbeddedTarget, WithoutTheAccessReaderRunAndCheckRefuseToStart) {
  if (AccessReaderBuilt()) GTEST_SKIP() << "this build holds the Access reader";
  TempDir dir;
  std::string source = " --source " + dir.File("二点三.mdb");
  for (std::string command : {"check" + source, "run" + source + " --target mssql://sa@shop/zvra30"}) {
    std::string output;
    EXPECT_EQ(RunCommand(std::string(ZVUPGRADE_BINARY) + " " + command + " 2>&1", output), 2) << command;
    EXPECT_NE(output.find("不含Access读取程序"), std::string::npos) << output;
  }
}
