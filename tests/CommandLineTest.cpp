/*
 * Drives the upgrade command as a user would and checks its exit codes, its messages, the report
 * it saves and the rows it leaves in the 3.0 SQLite file. Each test gets its own folder with a
 * generated 2.3 sample; typically it creates an empty target with init-target, runs the upgrade
 * and reads the target back through a separate connection. Bad input comes from editing the
 * in-memory sample before it is written, or from damaging bytes of the written file. Commands run
 * inside the test process, except where a real process, a file size limit or a kill is needed;
 * those tests use a shell command or a forked child. Across the tests exit code 0 means success, 1
 * a failure while working or a check that found problems, and 2 a refusal to start.
 */
#include "app/terminal/CommandLine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "JetWriter.h"
#include "RunCommand.h"
#include "TdsLoginListener.h"
#include "RunCommand.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"
#include "mdbgen/Synthetic23.h"
#include "toolkit/FieldModes.h"
#include "toolkit/SqlText.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqliteConnection.h"
#include "targets/SqliteStatement.h"

using namespace zv;

namespace {

// The two streams are captured apart and then joined, so the errors are the tail of `out`. Tests
// rely on this: `out == errors` proves that standard output stayed empty, and cutting
// errors.size() characters off the end of `out` gives standard output alone.
struct Outcome {
  int code;
  std::string out;     // standard output, then standard error
  std::string errors;  // standard error alone
};

// The terminal command with the settings taken from nowhere but the environment given.
class CommandLineTest : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so it is set before each test and cleared after
  // it. The configuration path names a file that is not created here, and the password variable is
  // removed so that a value from the developer's shell cannot decide a result. `dir_` is declared
  // last but is already built here, because members are initialised before the constructor body
  // runs.
  CommandLineTest() {
    setenv("ZVUPGRADE_CONFIG", dir_.File("none.ini").c_str(), 1);
    unsetenv("ZV_SOURCE_DB_PASSWORD");
    mdbgen::WriteJet4(mdbgen::MakeSample23(), Sample());
  }
  ~CommandLineTest() override {
    unsetenv("ZVUPGRADE_CONFIG");
    unsetenv("ZV_SOURCE_DB_PASSWORD");
  }

  std::string Sample() const { return dir_.File("db23.mdb"); }
  // The same file appears as a bare path, dir_.File("zv30.db"), wherever a test opens it directly,
  // so the name has to change in both places.
  std::string Target() const { return "sqlite:" + dir_.File("zv30.db"); }

  // Takes the arguments without the program name and runs them in this process, so environment
  // changes made by a test take effect here. How the two streams were interleaved is lost:
  // standard error always follows all of standard output.
  Outcome Zv(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = RunCommandLine(args, out, err);
    return {code, out.str() + err.str(), err.str()};
  }

  // Leaves out --replace-existing on purpose: a second call on a target that already holds an
  // upgrade is refused with exit code 2, and several tests count on that. To upgrade again, pass
  // the flag through Zv.
  Outcome Upgrade(const std::string& source) { return Zv({"run", "--source", source, "--target", Target()}); }

  // Each call opens its own connection, so it sees what a command has committed and not what it
  // still held open. A bar follows every cell, the last one too, so a single count of 8 reads as
  // "8|".
  std::vector<std::string> Texts(const std::string& sql) {
    SqliteConnection db(dir_.File("zv30.db"));
    std::vector<std::string> texts;
    for (const Row& row : db.Select(sql).rows) {
      std::string line;
      for (const Value& cell : row) line += modes::ReadString(cell) + "|";
      texts.push_back(line);
    }
    return texts;
  }

  // The stream is a temporary that is destroyed at the end of its statement, so the bytes are
  // flushed and the file closed before the path is returned. An existing file is overwritten; a
  // missing parent folder is not created, so tests make it first.
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.File(name), std::ios::binary) << bytes;
    return dir_.File(name);
  }

  TempDir dir_;
};

}  // namespace

// Four ways for a source to be unusable: no file, a text file, a database cut short, and an intact
// Access file without the kx_baseInfo table. All four must give the same headline on standard
// error and leave the target unfilled.
TEST_F(CommandLineTest, AnythingButAValid23FileFailsTheFirstCheck) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  std::ifstream sample(Sample(), std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
  mdbgen::JetDatabase noSettings = mdbgen::MakeSample23();
  std::erase_if(noSettings.tables, [](const mdbgen::JetTable& t) { return t.name == "kx_baseInfo"; });
  mdbgen::WriteJet4(noSettings, dir_.File("nosettings.mdb"));
  // The cut copy keeps the first three 4096-byte pages, 12288 bytes, so it still begins like a
  // real database and fails further in than the text file does.
  for (const std::string& source : {dir_.File("missing.mdb"), WriteFile("notes.mdb", "hello"),
                                    WriteFile("cut.mdb", bytes.substr(0, 3 * 4096)), dir_.File("nosettings.mdb")}) {
    Outcome outcome = Upgrade(source);
    EXPECT_EQ(outcome.code, 2) << source;
    EXPECT_EQ(outcome.errors, outcome.out) << source;
    // rfind with start position 0 can match only at the beginning, so a result of 0 means "starts
    // with". The same idiom is used throughout these tests.
    EXPECT_EQ(outcome.out.rfind("无效的2.3个人版源数据！\n", 0), 0u) << outcome.out;
  }
  EXPECT_TRUE(Texts("select * from G_Cfg_WareHouseList").empty());
}

// Without a terminal to ask on, a wrong 2.3 password is named beside the headline, with the
// variable that gives the right one, before the detail; the run does not start.
TEST_F(CommandLineTest, AWrongSourcePasswordWithoutATerminalSaysHowToGiveIt) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  mdbgen::JetDatabase ownPassword = mdbgen::MakeSample23();
  ownPassword.password = "own23";  // neither the one given nor the usual one
  mdbgen::WriteJet4(ownPassword, dir_.File("own.mdb"));
  std::string output;
  // Runs the built program through a shell, because standard input has to be something other than
  // a terminal: /dev/null takes that place. The password variable is set for this one command, and
  // 2>&1 puts both streams into `output` in the order they were written.
  int code = RunCommand("ZV_SOURCE_DB_PASSWORD=wrong " + std::string(ZVUPGRADE_BINARY) + " run --source '" +
                            dir_.File("own.mdb") + "' --target '" + Target() + "' </dev/null 2>&1",
                        output);
  EXPECT_EQ(code, 2) << output;
  std::istringstream lines(output);
  std::string headline, cause, nextStep;
  std::getline(lines, headline);
  std::getline(lines, cause);
  std::getline(lines, nextStep);
  EXPECT_EQ(headline, "无效的2.3个人版源数据！") << output;
  EXPECT_EQ(cause, "2.3数据文件的数据库密码不对。它是2.3数据文件自己的密码，不是窗口中“密码”框里的SQL Server密码。");
  EXPECT_EQ(nextStep.rfind("下一步：用环境变量 ZV_SOURCE_DB_PASSWORD 给出2.3数据文件的密码", 0), 0u) << output;
  // The absence of the prompt text shows that the program did not try to ask for the password.
  EXPECT_EQ(output.find("请输入"), std::string::npos) << output;
  EXPECT_TRUE(Texts("select * from G_Cfg_WareHouseList").empty());
}

TEST_F(CommandLineTest, AMissingTargetFailsTheThirdCheck) {
  // The target is deliberately not created first, so the source is good and the connection to 3.0
  // is what fails.
  Outcome outcome = Upgrade(Sample());
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.errors.rfind("3.0版本数据库连接失败！", 0), 0u) << outcome.out;
}

TEST_F(CommandLineTest, RunningTwiceGivesTheSameRowsAndKeepsTheSettings) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // Shops and providers are compared by their contents and not by their ids, because a repeated
  // run hands out new ids. Every query has an order, or a single expected row, so that equal data
  // gives equal vectors.
  auto snapshot = [&] {
    return std::vector<std::vector<std::string>>{
        Texts("select ShopName, ShopType, AppKey, Key3, Town from G_Cfg_ShopList order by ShopName, ShopType"),
        Texts("select ProviderName, Tel from G_Cfg_ProviderList order by ProviderName, Tel"),
        Texts("select SpecType, SpecName from G_Cfg_SpecList order by SpecType, SpecName"),
        Texts("select WarehouseName from G_Cfg_WareHouseList"),
        Texts("select * from G_Cfg_RecordFlag order by FlagID"),
        Texts("select * from G_Cfg_DefineField order by FieldID"),
        Texts("select * from G_Cfg_Sys order by 1"),
    };
  };
  Outcome first = Upgrade(Sample());
  ASSERT_EQ(first.code, 0) << first.out;
  EXPECT_NE(first.out.find("升级完毕！"), std::string::npos);
  EXPECT_NE(first.out.find("G_Cfg_ShopList：6"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("问题单"), std::string::npos);  // the trade flag without a slot is reported
  EXPECT_EQ(first.out.find("G_Cfg_ShelfList"), std::string::npos);  // its absence is expected, not a loss
  auto after = snapshot();
  auto firstIds = Texts("select ShopID from G_Cfg_ShopList order by ShopID");
  // Without the flag the filled target is refused, and the unchanged snapshot proves that the
  // refusal came before anything was emptied.
  Outcome refused = Upgrade(Sample());
  EXPECT_EQ(refused.code, 2) << refused.out;
  EXPECT_EQ(snapshot(), after);
  Outcome second = Zv({"run", "--source", Sample(), "--target", Target(), "--replace-existing"});
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_EQ(snapshot(), after);
  EXPECT_NE(Texts("select ShopID from G_Cfg_ShopList order by ShopID"), firstIds);  // new ids, same rows
  // Index 4 is the fifth query, G_Cfg_RecordFlag. Requiring rows in it keeps the comparisons above
  // from passing on an empty table.
  EXPECT_FALSE(after[4].empty());
}

TEST_F(CommandLineTest, PicturesGoFromTheGivenFolderToTheOtherAndFailedCopiesAreSummed) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  std::filesystem::create_directories(dir_.File("pic/2011"));
  // Only the top folder of the destination is made. The picture in the subfolder 2011 has to
  // arrive as well, so the run itself must create that subfolder.
  std::filesystem::create_directories(dir_.File("file"));
  WriteFile("pic/G001_1.jpg", "G001 front");
  WriteFile("pic/2011/G002.jpg", "G002 detail");
  Outcome outcome = Zv({"run", "--source", Sample(), "--target", Target(), "--pictures-from", dir_.File("pic"),
                        "--pictures-to", dir_.File("file")});
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  // All 8 picture rows are written although just two picture files exist: a failed copy costs the
  // file and a line in the summary, not the row and not the exit code.
  EXPECT_EQ(Texts("select count(*) from G_Goods_Pic"), std::vector<std::string>{"8|"});
  std::ifstream copied(dir_.File("file/G001_1.jpg"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "G001 front");
  EXPECT_TRUE(std::filesystem::exists(dir_.File("file/2011/G002.jpg")));
  EXPECT_NE(outcome.out.find("kx_Pic_Path 中有 5 个图片文件未能复制：G001_2.jpg（2.3图片文件夹中没有此文件）"),
            std::string::npos)
      << outcome.out;
  // A picture name with ".." would lead out of the picture folder. It is refused with its own
  // reason, distinct from a file that is merely absent.
  EXPECT_NE(outcome.out.find("..\\G002.jpg（文件名指向图片文件夹之外，已拒绝）"), std::string::npos);
}

namespace {

// The sample with one cell changed, by table, row and column name.
void SetCell(mdbgen::JetDatabase& db, const char* table, std::size_t row, const char* column, Value value) {
  // Rows are counted from 0, and a row past the end throws through at(). A column name that
  // matches nothing leaves the database as it was, so it must be spelled as in the schema, upper
  // and lower case included.
  mdbgen::JetTable& jet = mdbgen::FindTable(db, table);
  for (std::size_t i = 0; i < jet.columns.size(); ++i) {
    if (jet.columns[i].name == column) jet.rows.at(row)[i] = std::move(value);
  }
}

// The lines after a heading, up to the first line that is not indented.
std::string Section(const std::string& out, const std::string& heading) {
  // The heading has to be followed directly by a line end to be found. A missing heading gives an
  // empty string, so a caller that compares two sections must also check that one of them is not
  // empty.
  std::size_t start = out.find(heading + "\n");
  if (start == std::string::npos) return "";
  std::size_t end = start + heading.size() + 1;
  while (end < out.size() && out.compare(end, 2, "  ") == 0) end = out.find('\n', end) + 1;
  // With the heading "H" and the output "H\n  a\n  b\nend", the scan starts at 2, steps to 6 and
  // then 10, where the line is not indented. The result is the 10 - 0 - 1 - 1 = 8 characters "
  // a\n  b\n", line ends included.
  return out.substr(start + heading.size() + 1, end - start - heading.size() - 1);
}

}  // namespace

namespace {

// The report file a terminal command named in its last line, as text with LF line ends.
struct ReportFile {
  // Empty when the output did not end with the line that names a report; tests check this before
  // they trust the rest.
  std::string path;
  // The file exactly as stored, with its byte order mark and CRLF line ends, for tests of the
  // format itself.
  std::string bytes;
  std::string text;
};

ReportFile ReadReport(const std::string& output) {
  // Drops the final line end so that the search for the last newline finds the start of the last
  // line. When there is just one line, rfind gives npos, and npos + 1 wraps to 0, which takes the
  // whole text.
  std::string shown = output.substr(0, output.size() - 1);
  std::string last = shown.substr(shown.rfind('\n') + 1);
  const std::string prefix = "升级报告已保存：";
  if (!last.starts_with(prefix)) return {};
  ReportFile report{last.substr(prefix.size()), "", ""};
  std::ifstream file(report.path, std::ios::binary);
  report.bytes.assign(std::istreambuf_iterator<char>(file), {});
  // Leaves out a carriage return only where a line feed follows it; a lone one stays and would
  // show up in a comparison. The byte order mark also stays at the start of `text`.
  for (std::size_t i = 0; i < report.bytes.size(); ++i) {
    if (report.bytes.compare(i, 2, "\r\n") != 0) report.text += report.bytes[i];
  }
  return report;
}

}  // namespace

// Five faults are planted: three values that cannot be converted, a bar code of thirty characters
// and an order line with an unknown goods number. The check must list them all and exit 1, while a
// real run on the same file ends at the first value it cannot convert.
TEST_F(CommandLineTest, CheckListsEveryProblemInOneRunWhileTheRealRunStopsAtTheFirst) {
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "码";
  // Row numbers count from 0 and follow the sample's order, which the expected messages spell out:
  // goods rows 2, 3 and 4 are G002, P100 and P101. A change in the sample's order breaks these
  // pairs.
  SetCell(faulty, "kx_GoodsClass", 1, "Level", std::string("一"));
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  SetCell(faulty, "kx_Goods", 3, "Price_cost", std::string("八元"));
  SetCell(faulty, "kx_Goods", 4, "barCode", thirty);
  SetCell(faulty, "kx_TradeGoods", 0, "GoodsNO", std::string("无此货号"));
  mdbgen::WriteJet4(faulty, dir_.File("faulty.mdb"));

  Outcome check = Zv({"check", "--source", dir_.File("faulty.mdb")});
  EXPECT_EQ(check.code, 1) << check.out;
  for (const char* expected : {"以下 3 个值无法转换", "kx_GoodsClass 分类编码 01 的 Level 不是整数：\"一\"",
                               "kx_Goods 货品编号 G002 的 Stock 不是数字：\"12,5\"",
                               "kx_Goods 货品编号 P100 的 Price_cost 不是金额：\"八元\"",
                               "G_Goods_GoodsList.BarCode：1 条，如 kx_Goods 货品编号 P101",
                               "3.0中没有这个货品编号：无此货号（1 条，如 kx_Trade 订单编号 ", "[G_Goods_GoodsList.GoodsNO]", "检查未通过"}) {
    EXPECT_NE(check.out.find(expected), std::string::npos) << expected << "\n" << check.out;
  }

  // The records skipped for their 3 bad values are missing from the later findings, so the report
  // has to say that its list may not be complete.
  EXPECT_NE(ReadReport(check.out).text.find("  注意：检查跳过了 3 个无法转换的值所在的记录"), std::string::npos);
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(dir_.File("faulty.mdb"));
  EXPECT_EQ(real.code, 1);
  EXPECT_NE(real.out.find("错误：kx_GoodsClass 分类编码 01 的 Level 不是整数"), std::string::npos) << real.out;
  // Classes are upgraded before goods, so a run that stopped at the class level never came to
  // G002.
  EXPECT_EQ(real.out.find("G002"), std::string::npos) << real.out;
}

// A date beyond Access's range and a weight that is no number: the reader hands them over
// marked, the run names the first, the check lists both and goes on.
TEST_F(CommandLineTest, ValuesTheReaderCannotConvertAreNamedByRunAndListedByCheck) {
  mdbgen::JetDatabase odd = mdbgen::MakeSample23();
  // The value is 10,000,000 days in milliseconds, well past 9999-12-31. The cast comes before the
  // multiplication so that the product is computed in 64-bit integers. The message quotes the day
  // number, "10000000", since there is no date to show.
  SetCell(odd, "kx_Trade", 1, "TradeTime", DateTime{static_cast<std::int64_t>(1e7) * DateTime::kMillisPerDay});
  SetCell(odd, "kx_Trade", 2, "weight", std::numeric_limits<double>::quiet_NaN());
  mdbgen::WriteJet4(odd, dir_.File("odd.mdb"));
  const std::string lateDate = "kx_Trade 订单编号 70312345002 的 TradeTime 超出日期时间的范围（0100-01-01 至 9999-12-31）：\"10000000\"";
  const std::string nanWeight = "kx_Trade 订单编号 20110110-622233445-1003 的 weight 不是数字：\"nan\"";

  Outcome check = Zv({"check", "--source", dir_.File("odd.mdb")});
  EXPECT_EQ(check.code, 1) << check.out;
  for (const std::string& expected : {std::string("以下 2 个值无法转换"), lateDate, nanWeight,
                                      std::string("检查未通过")}) {
    EXPECT_NE(check.out.find(expected), std::string::npos) << expected << "\n" << check.out;
  }

  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(dir_.File("odd.mdb"));
  EXPECT_EQ(real.code, 1);
  // Order row 1 with the bad date comes before row 2 with the weight, so the run names the date.
  EXPECT_NE(real.out.find("错误：" + lateDate), std::string::npos) << real.out;
}

// Dates a 3.0 datetime cannot hold stop the run as other bad values do, and the check lists
// them; a text with a character code page 936 lacks is reported by both and written.
TEST_F(CommandLineTest, DatesBefore1753StopTheRunAndTextsTheCodePageLacksAreReported) {
  mdbgen::JetDatabase old = mdbgen::MakeSample23();
  // The four escaped bytes are one character in UTF-8, U+1F600, which code page 936 does not have.
  // It is a warning and not a bad value, so the count below stays at 2.
  SetCell(old, "kx_Trade", 0, "phone", std::string("139 \xF0\x9F\x98\x80"));
  // One day before 1753-01-01, the earliest date a SQL Server datetime holds, so this tests the
  // exact edge of the range. The year 201 in the next line also tests that the message pads years
  // to four digits, "0201-05-04".
  SetCell(old, "kx_Trade", 1, "TradeTime", DateTime::FromParts(1752, 12, 31));
  SetCell(old, "kx_Trade", 2, "regTime", DateTime::FromParts(201, 5, 4));
  mdbgen::WriteJet4(old, dir_.File("old.mdb"));
  const std::string early = "kx_Trade 订单编号 70312345002 的 TradeTime 不在3.0的日期范围内（1753-01-01至9999-12-31）：\"1752-12-31\"";
  const std::string ancient =
      "kx_Trade 订单编号 20110110-622233445-1003 的 regTime 不在3.0的日期范围内（1753-01-01至9999-12-31）：\"0201-05-04\"";
  const std::string lost = "以下文本含有3.0数据库代码页（936）无法保存的字符，写入后这些字符会变成“?”";
  const std::string tel = "  G_Trade_TradeList.Tel：1 条，如 kx_Trade 订单编号 ";

  Outcome check = Zv({"check", "--source", dir_.File("old.mdb")});
  EXPECT_EQ(check.code, 1) << check.out;
  std::string report = ReadReport(check.out).text;
  for (const std::string& expected : {std::string("以下 2 个值无法转换"), early, ancient, lost, tel}) {
    EXPECT_NE(check.out.find(expected), std::string::npos) << expected << "\n" << check.out;
    EXPECT_NE(report.find(expected), std::string::npos) << expected << "\n" << report;
  }

  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(dir_.File("old.mdb"));
  EXPECT_EQ(real.code, 1);
  EXPECT_NE(real.out.find("错误：" + early), std::string::npos) << real.out;
  // The run failed, yet its report still carries the warning about the order written before the
  // failure.
  EXPECT_NE(ReadReport(real.out).text.find(tel), std::string::npos) << real.out;
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList where TradeNO='70312345002'").size(), 0u);
  // Order row 0, with the character that cannot be kept, was written; row 1 stopped the run.
  // Exactly one order in the target proves both that the warning did not block its row and that
  // nothing after the error was written.
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList").size(), 1u);
}

// The check works without a target of its own, so its counts can be trusted only if they match a
// real run on the same file. The two outputs use different headings, which is why the sections are
// cut out and compared without them.
TEST_F(CommandLineTest, CheckOnACleanFilePassesAndCountsTheRowsOfARealRun) {
  Outcome check = Zv({"check", "--source", Sample()});
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_NE(check.out.find("检查通过"), std::string::npos) << check.out;
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome real = Upgrade(Sample());
  ASSERT_EQ(real.code, 0) << real.out;
  std::string counted = Section(check.out, "正式升级将写入3.0的记录数：");
  // Two missing headings would both give an empty section and compare as equal, so one of them
  // must be shown to hold lines.
  EXPECT_FALSE(counted.empty()) << check.out;
  EXPECT_EQ(counted, Section(real.out, "写入3.0的记录数："));
}

namespace {

// The file as any SQLite tool opens it: a plain connection with nothing registered.
class PlainSqlite {
 public:
  // Opens read-only, so a query here cannot change the file under test. Because no functions or
  // collations are added, a schema that depended on the upgrader's own would fail on these
  // queries.
  explicit PlainSqlite(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~PlainSqlite() { sqlite3_close(db_); }
  // The object owns the handle and closes it on destruction; a copy would close it a second time.
  PlainSqlite(const PlainSqlite&) = delete;
  PlainSqlite& operator=(const PlainSqlite&) = delete;

  // The rows of a select, each as its cells' texts joined by "|".
  std::vector<std::string> Rows(const std::string& sql) {
    // The statement is local to the call, so it is gone before the destructor closes the
    // connection it belongs to.
    SqliteStatement statement(db_, sql);
    std::vector<std::string> rows;
    while (statement.Step()) {
      std::string row;
      for (int i = 0; i < sqlite3_column_count(statement.Handle()); ++i) {
        const unsigned char* text = sqlite3_column_text(statement.Handle(), i);
        // The bar stands between cells and not after the last one, unlike in Texts: one cell reads
        // "1" here and "1|" there. A null cell becomes the word NULL, because sqlite3_column_text
        // returns a null pointer for it.
        row += (i ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
      }
      rows.push_back(row);
    }
    return rows;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace

TEST_F(CommandLineTest, TheUpgradedFileAnswersEveryQueryOfAPlainSqliteConnection) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // The fresh target is checked before the run too, which tells a fault of init-target from one of
  // the upgrade. The connection is a temporary and is closed before the upgrade starts.
  EXPECT_EQ(PlainSqlite(dir_.File("zv30.db")).Rows("pragma integrity_check"), std::vector<std::string>{"ok"});
  Outcome run = Upgrade(Sample());
  ASSERT_EQ(run.code, 0) << run.out;

  PlainSqlite db(dir_.File("zv30.db"));
  EXPECT_EQ(db.Rows("pragma integrity_check"), std::vector<std::string>{"ok"});
  std::vector<std::string> shops = db.Rows("select ShopName from G_Cfg_ShopList order by ShopName");
  ASSERT_EQ(shops.size(), 6u);
  // SQLite's default collation compares bytes, as std::string does. A column or index sorted by
  // another rule would give an order that fails here.
  EXPECT_TRUE(std::is_sorted(shops.begin(), shops.end()));
  // Sorting, an equality search and min() may each be answered from an index or from the table, so
  // together they show that both hold the same names. The name is quoted because it goes into the
  // SQL text.
  EXPECT_EQ(db.Rows("select count(*) from G_Cfg_ShopList where ShopName='" + QuoteSqlText(shops[0]) + "'"),
            std::vector<std::string>{"1"});
  EXPECT_EQ(db.Rows("select min(ShopName) from G_Cfg_ShopList"), std::vector<std::string>{shops[0]});
  std::vector<std::string> perShop =
      db.Rows("select s.ShopName, count(*) from G_Trade_TradeList t join G_Cfg_ShopList s on s.ShopID=t.ShopID "
              "group by s.ShopName order by s.ShopName");
  EXPECT_FALSE(perShop.empty());
  // A self-join on the goods number must return the same distinct list as a plain select; a key
  // that did not match itself would drop out of the join.
  std::vector<std::string> goods = db.Rows("select distinct GoodsNO from G_Goods_GoodsList order by GoodsNO");
  EXPECT_EQ(db.Rows("select a.GoodsNO from G_Goods_GoodsList a join G_Goods_GoodsList b on b.GoodsNO=a.GoodsNO "
                    "group by a.GoodsNO order by a.GoodsNO"),
            goods);
}

namespace {

// A file that cannot be opened gives an empty string and no error.
std::string ReadBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Something holding the 3.0 database while a run starts, let go when destroyed.
using Hold = std::shared_ptr<void>;

// Takes the hold through the same call a run would use. Hold is a shared_ptr<void>, which
// remembers how to destroy what it was made from, so this connection and the raw handle of the
// other holder can share one type and each be released properly.
Hold HoldAsAnUpgrade(const std::string& path) {
  auto run = std::make_shared<SqliteConnection>(path);
  run->HoldForRun();
  return run;
}

// Another program writing into the database, as the sqlite3 shell inside "begin immediate".
Hold HoldAsAWriter(const std::string& path) {
  // "begin immediate" takes SQLite's write lock at once, without a write being needed. Closing the
  // handle rolls the open transaction back, which is how the lock is given up.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "begin immediate", nullptr, nullptr, nullptr);
  // sqlite3 is an opaque type that cannot be deleted, so the pointer is given its own deleter,
  // which receives it as void*.
  return Hold(db, [](void* held) { sqlite3_close(static_cast<sqlite3*>(held)); });
}

struct HolderCase {
  // Becomes the end of the test's name, so it may contain letters, digits and underscores but no
  // spaces.
  const char* name;
  Hold (*hold)(const std::string& path);
  // The part of the message that tells the two holders apart; the headline above it is the same
  // for both.
  const char* refusal;
};

// Combines the fixture's folder and helpers with a parameter, so each holder case gets a fresh
// sample and target.
class HeldTargetTest : public CommandLineTest, public ::testing::WithParamInterface<HolderCase> {};

}  // namespace

// Refused at once, before anything is emptied; allowed again once the holder lets go.
TEST_P(HeldTargetTest, ARunIsRefusedWhileTheTargetIsHeldAndAllowedAfter) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  std::vector<std::string> orders = Texts("select TradeNO from G_Trade_TradeList order by TradeNO");
  {
    // The hold lasts until the end of this block, so the checks after the block see a released
    // target.
    Hold held = GetParam().hold(dir_.File("zv30.db"));
    Outcome refused = Upgrade(Sample());
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out.rfind("3.0版本数据库正在使用中！\n", 0), 0u) << refused.out;
    EXPECT_NE(refused.out.find(GetParam().refusal), std::string::npos) << refused.out;
    EXPECT_NE(refused.out.find(dir_.File("zv30.db")), std::string::npos) << refused.out;
    // Clearing the tables is the first task of a run. Its name missing from the output shows that
    // the refusal came before that task began.
    EXPECT_EQ(refused.out.find("清空数据表"), std::string::npos) << refused.out;
  }
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList order by TradeNO"), orders);
  // The first upgrade filled the target, so the flag is needed here; without it the run would be
  // refused for the existing orders and the test would not show that the hold is gone.
  Outcome after = Zv({"run", "--source", Sample(), "--target", Target(), "--replace-existing"});
  EXPECT_EQ(after.code, 0) << after.out;
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList order by TradeNO"), orders);
}

// init-target takes the same hold: --force never replaces a file a run holds or a program
// writes into, and is refused with the run's message and exit code.
TEST_P(HeldTargetTest, InitTargetForceIsRefusedWhileTheTargetIsHeld) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  {
    Hold held = GetParam().hold(dir_.File("zv30.db"));
    // Read while the hold is in place, so that anything the holder itself did to the file is part
    // of the state compared.
    const std::string before = ReadBytes(dir_.File("zv30.db"));
    Outcome refused = Zv({"init-target", "--force", Target()});
    EXPECT_EQ(refused.code, 2);
    EXPECT_EQ(refused.out, refused.errors);
    EXPECT_EQ(refused.errors.rfind("3.0版本数据库正在使用中！\n", 0), 0u) << refused.errors;
    EXPECT_NE(refused.errors.find(dir_.File("zv30.db")), std::string::npos) << refused.errors;
    EXPECT_EQ(ReadBytes(dir_.File("zv30.db")), before);
  }
  EXPECT_FALSE(Texts("select TradeNO from G_Trade_TradeList").empty());
  Outcome after = Zv({"init-target", "--force", Target()});
  EXPECT_EQ(after.code, 0) << after.out;
  // Once the holder is gone, --force does replace the file: the orders of the first upgrade have
  // disappeared with it.
  EXPECT_TRUE(Texts("select TradeNO from G_Trade_TradeList").empty());
}

// Runs both held-target tests with both holders, four tests in all. The lambda uses the case name
// in place of a number in each test's name.
INSTANTIATE_TEST_SUITE_P(
    Holders, HeldTargetTest,
    ::testing::Values(HolderCase{"AnotherUpgrade", HoldAsAnUpgrade, "另一个升级正在使用3.0数据库"},
                      HolderCase{"AProgramWriting", HoldAsAWriter, "正忙，另一个程序正在使用它"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lock goes with the process that held it, however it ends: no stale lock after a crash.
TEST_F(CommandLineTest, ARunKilledWhileHoldingTheTargetLeavesItFree) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // The child writes one byte into this pipe once it has the hold, so the parent does not try its
  // upgrade too early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t first = fork();
  if (first == 0) {
    close(ready[0]);
    try {
      Hold held = HoldAsAnUpgrade(dir_.File("zv30.db"));
      (void)!write(ready[1], "h", 1);
      // Keeps the child alive with the hold until it is killed.
      pause();
    } catch (...) {
    }
    // Reached only if taking the hold threw or the wait ended. _exit leaves without running
    // destructors or the test framework's shutdown, which belong to the parent; the child must not
    // clean up the shared folder.
    _exit(1);
  }
  // With the parent's copy of the write end closed, a child that dies early ends the pipe: read
  // then returns 0 and the assertion fails, where it would otherwise block for good.
  close(ready[1]);
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  close(ready[0]);
  EXPECT_EQ(Upgrade(Sample()).code, 2);
  // SIGKILL cannot be caught, so the child gets no chance to release anything itself. Waiting for
  // it afterwards makes sure the process has ended, and its locks with it, before the next
  // attempt.
  kill(first, SIGKILL);
  waitpid(first, nullptr, 0);
  // This works without --replace-existing, which also shows that the refused run in between wrote
  // no orders.
  Outcome after = Upgrade(Sample());
  EXPECT_EQ(after.code, 0) << after.out;
}

namespace {

std::uint16_t Le16(const std::string& bytes, std::size_t at) {
  // Low byte first: the bytes 0x34 0x12 give 0x1234. Going through unsigned char keeps a byte
  // above 0x7F from being extended with its sign and spoiling the high half.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

// Damages the row holding `marker` (a text only it holds) while its table's count still holds
// it: its entry in its page's row table (flags and offset) is kept where `keep` has bits and
// then gets `set`.
void DamageRowHolding(const std::string& path, const std::string& marker, std::uint16_t keep, std::uint16_t set) {
  // Within a page the row count is the two bytes at offset 12, and the row table follows at 14
  // with two bytes per row. The low 13 bits of an entry, mask 0x1FFF, are the row's offset in the
  // page; the bits above them are flags.
  constexpr std::size_t kPage = 4096, kRowCount = 12;
  std::string bytes = ReadBytes(path);
  // Looks for the marker as plain bytes and takes the first match, so the text must be stored byte
  // for byte in the file and occur once.
  std::size_t at = bytes.find(marker);
  ASSERT_NE(at, std::string::npos);
  // For a marker at byte 9000 the page starts at 9000 / 4096 * 4096 = 8192 and the marker lies 808
  // bytes into it. Rows fill a page from its end towards its start, so row 0 ends where the page
  // does.
  std::size_t page = at / kPage * kPage, inPage = at % kPage, end = kPage;
  for (std::size_t row = 0; row < Le16(bytes, page + kRowCount); ++row) {
    std::size_t entry = page + kRowCount + 2 + 2 * row;
    std::size_t start = Le16(bytes, entry) & 0x1FFF;
    // Each row runs from its own offset up to the start of the row before it. With row 0 at 4000
    // and row 1 at 3900, a marker at 3950 is not in row 0, `end` becomes 4000, and row 1 matches
    // because 3900 <= 3950 < 4000.
    if (start <= inPage && inPage < end) {
      // 0xFFFF with 0x4000 adds one flag and leaves the offset alone; 0 with 0 wipes the entry, so
      // the row claims to begin at offset 0. The row count is not changed in either case.
      std::uint16_t damaged = static_cast<std::uint16_t>((Le16(bytes, entry) & keep) | set);
      bytes[entry] = static_cast<char>(damaged & 0xFF);
      bytes[entry + 1] = static_cast<char>(damaged >> 8);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
      return;
    }
    end = start;
  }
  FAIL() << "no row holds " << marker;
}

}  // namespace

// A row the reader passes over or cannot read stops the run before the reset, and the trial
// run lists it: the table and both counts, or the table and the row.
TEST_F(CommandLineTest, ARowTheReaderPassesOverOrCannotReadStopsTheRunBeforeTheReset) {
  mdbgen::JetDatabase sample = mdbgen::MakeSample23();
  SetCell(sample, "kx_TradeGoods", 3, "Remark", std::string("DAMAGED-ROW"));
  // Taken from the undamaged sample, so the expected messages follow the sample's size: the file
  // still claims this many rows, and one fewer can be read.
  const std::size_t stored = mdbgen::FindTable(sample, "kx_TradeGoods").rows.size();
  struct Case {
    std::uint16_t keep, set;
    std::string why;
  } cases[] = {// flagged as a row that moved to another page, which no row points to: passed over
               {0xFFFF, 0x4000, "2.3数据库的 kx_TradeGoods 记有 " + std::to_string(stored) + " 条记录，只读出 " +
                                    std::to_string(stored - 1) + " 条"},
               // its bytes said to begin inside the page's row table
               {0x0000, 0x0000, "Access文件已损坏：kx_TradeGoods 第4行"}};
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  std::vector<std::string> lines = Texts("select count(*) from G_Trade_GoodsList");
  // The file is written anew for each case, so the damage of one does not carry over into the
  // next.
  for (const Case& c : cases) {
    mdbgen::WriteJet4(sample, dir_.File("damaged.mdb"));
    DamageRowHolding(dir_.File("damaged.mdb"), "DAMAGED-ROW", c.keep, c.set);

    // The same damage gives different codes: the check ran and found a problem, so 1; the real run
    // refuses to begin, so 2.
    Outcome check = Zv({"check", "--source", dir_.File("damaged.mdb")});
    EXPECT_EQ(check.code, 1) << check.out;
    EXPECT_NE(check.out.find(c.why), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("检查未通过"), std::string::npos) << check.out;

    Outcome real = Upgrade(dir_.File("damaged.mdb"));
    EXPECT_EQ(real.code, 2);
    // The target is already filled and the flag is missing, yet the message is about the 2.3 file:
    // the source is examined before the question of existing data comes up.
    EXPECT_EQ(real.out.rfind("2.3版本数据不完整，升级没有开始！\n  " + c.why, 0), 0u) << real.out;
    EXPECT_EQ(Texts("select count(*) from G_Trade_GoodsList"), lines);
  }
}

// A column the tasks read and the 2.3 file lacks is named before anything in 3.0 is touched.
TEST_F(CommandLineTest, AMissingColumnIsFoundBeforeTheReset) {
  mdbgen::JetDatabase sample = mdbgen::MakeSample23();
  mdbgen::JetTable& shops = mdbgen::FindTable(sample, "kx_Shop");
  for (std::size_t i = 0; i < shops.columns.size(); ++i) {
    if (shops.columns[i].name != "Linkman") continue;
    shops.columns.erase(shops.columns.begin() + static_cast<std::ptrdiff_t>(i));
    // The cell goes from every row along with its column, so that the remaining cells still line
    // up with the remaining columns.
    for (Row& row : shops.rows) row.erase(row.begin() + static_cast<std::ptrdiff_t>(i));
    // After the erase the index points at a different column, and the column sought is gone, so
    // the loop ends here.
    break;
  }
  mdbgen::WriteJet4(sample, dir_.File("nolinkman.mdb"));
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  ASSERT_EQ(Upgrade(Sample()).code, 0);
  std::vector<std::string> shopRows = Texts("select ShopID, ShopName from G_Cfg_ShopList order by ShopID");
  Outcome real = Upgrade(dir_.File("nolinkman.mdb"));
  EXPECT_EQ(real.code, 2);
  // The whole output is compared, not just a part of it, so any extra line, such as a started
  // task, would fail the test.
  EXPECT_EQ(real.out, "2.3版本数据不完整，升级没有开始！\n  2.3数据库的 kx_Shop 中没有列 Linkman\n");
  EXPECT_EQ(Texts("select ShopID, ShopName from G_Cfg_ShopList order by ShopID"), shopRows);
}

// A new embedded database that cannot be written whole (here: files may not grow past a
// few pages, as on a full disk) leaves no file behind, and says why in Chinese.
TEST_F(CommandLineTest, InitTargetThatFailsLeavesNothingBehind) {
  // The size limit holds for the whole process and, once the hard limit is lowered, an ordinary
  // process cannot raise it again. It is therefore set in a child, which reports its verdict
  // through its exit code.
  pid_t child = fork();
  if (child == 0) {
    rlimit small{64 * 1024, 64 * 1024};
    setrlimit(RLIMIT_FSIZE, &small);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, which is what a full disk looks like to the program.
    signal(SIGXFSZ, SIG_IGN);
    Outcome failed = Zv({"init-target", Target()});
    bool chinese = failed.out.find("3.0数据库") != std::string::npos;
    _exit(failed.code == 1 && chinese ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The folder may hold the sample and nothing else: no half-made database and no journal or
  // temporary file beside it.
  for (const auto& entry : std::filesystem::directory_iterator(dir_.File(""))) {
    EXPECT_TRUE(entry.path().filename() == "db23.mdb") << entry.path();
  }
  // The same command without the limit succeeds, so the failed attempt left nothing in its way.
  EXPECT_EQ(Zv({"init-target", Target()}).code, 0);
}

// A SQL Server that takes the connection and never answers: the third check fails at the
// login time-out with its reason in Chinese, and the password stays out of the output.
TEST_F(CommandLineTest, ASilentSqlServerFailsTheThirdCheckWithItsReason) {
  // The listener accepts the connection but sends no reply, so this test lasts as long as the
  // login time-out, about 10 seconds.
  TdsLoginListener listener(TdsLoginListener::Reply::kSilent);
  setenv("ZV_TARGET_PASSWORD", "secret-pw", 1);
  Outcome outcome = Zv({"run", "--source", Sample(), "--target", "mssql://sa@" + listener.Server() + "/zvra30"});
  // The fixture does not clear this variable, so the test removes it itself, before the first
  // check, to keep it out of later tests.
  unsetenv("ZV_TARGET_PASSWORD");
  EXPECT_EQ(outcome.code, 2);
  EXPECT_EQ(outcome.out.rfind("3.0版本数据库连接失败！", 0), 0u) << outcome.out;
  EXPECT_NE(outcome.out.find("服务器在10秒内没有应答"), std::string::npos) << outcome.out;
  EXPECT_EQ(outcome.out.find("secret-pw"), std::string::npos) << outcome.out;
}

namespace {

// One command line with its expected exit code and first line. The marks are filled in when the
// case runs, because the paths differ for each test folder.
struct CommandCase {
  std::vector<std::string> args;  // "{sample}", "{target}" and "{dir}" stand for the test's files
  int code;
  std::string firstLine;  // of standard output on success, of standard error otherwise
};

// Text without a line end is returned whole, since find then gives npos.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

constexpr const char* kCheckFirstLine = "检查在一个临时的3.0数据库中试升级，不改动2.3数据文件，也不写入任何3.0数据库。";

}  // namespace

// Every error goes to standard error, in one line; a usage error adds a pointer to --help.
TEST_F(CommandLineTest, ExitCodesAndFirstLines) {
  std::filesystem::create_directories(dir_.File("pic"));
  const std::vector<CommandCase> cases = {
      {{"--help"}, 0, "用法："},
      {{"-h"}, 0, "用法："},
      {{"help"}, 0, "用法："},
      {{"run", "--help"}, 0, "用法："},
      {{"--version"}, 0, "zvupgrade 1.0.0"},
      {{}, 2, "错误：缺少命令"},
      {{"upgrade"}, 2, "错误：无法识别的命令：upgrade"},
      {{"run", "--source"}, 2, "错误：--source 缺少文件名"},
      {{"run", "--source", "--target", "{target}"}, 2, "错误：--source 缺少文件名"},
      {{"run", "--source=", "--target", "{target}"}, 2, "错误：--source 缺少文件名"},
      {{"run", "--source", "{sample}", "--target"}, 2, "错误：--target 缺少目标"},
      {{"check", "--source", "{sample}", "--pictures-from"}, 2, "错误：--pictures-from 缺少目录"},
      {{"run", "--source", "{sample}"}, 2, "错误：run 需要 --source 和 --target"},
      {{"run", "--source", "{sample}", "--target", "{target}", "--force"}, 2, "错误：run：无法识别的参数：--force"},
      {{"run", "--source", "{sample}", "--target", "{target}", "extra"}, 2, "错误：run：无法识别的参数：extra"},
      {{"run", "--source", "{sample}", "--target", "{target}", "--replace-existing=yes"}, 2,
       "错误：--replace-existing 不带值"},
      {{"run", "--source", "{sample}", "--target", "nowhere"}, 2,
       "错误：--target 应为 sqlite:路径、mssql://登录名@服务器/数据库 或 odbc:连接字符串"},
      {{"run", "--source", "{sample}", "--target", "odbc:"}, 2,
       "错误：--target 应为 sqlite:路径、mssql://登录名@服务器/数据库 或 odbc:连接字符串"},
      {{"init-target", "odbc:DSN=zv30"}, 2,
       "错误：init-target 只能新建内嵌的3.0数据库（sqlite:路径）：SQL Server 上的3.0数据库由3.0版本安装时建立，"
       "缺少的表可用 zvupgrade init-target --sql mssql 打印的脚本在SQL Server中建立；"
       "经ODBC使用的内嵌数据库请先用 init-target sqlite:路径 新建，再以 odbc: 连接"},
      {{"init-target", "mssql://sa@SHOP/zvra30"}, 2,
       "错误：init-target 只能新建内嵌的3.0数据库（sqlite:路径）：SQL Server 上的3.0数据库由3.0版本安装时建立，"
       "缺少的表可用 zvupgrade init-target --sql mssql 打印的脚本在SQL Server中建立；"
       "经ODBC使用的内嵌数据库请先用 init-target sqlite:路径 新建，再以 odbc: 连接"},
      {{"init-target", "sqlite:"}, 2, "错误：init-target：请以 sqlite:路径 的形式给出一个目标"},
      {{"run", "--source", "{sample}", "--target", "{target}", "--pictures-from", "{dir}/pic"}, 2,
       "错误：--pictures-from 和 --pictures-to 要一起给出"},
      {{"run", "--source", "{sample}", "--target", "{target}", "--pictures-to", "{dir}/pic"}, 2,
       "错误：--pictures-from 和 --pictures-to 要一起给出"},
      {{"run", "--source", "{sample}", "--target", "{target}", "--pictures-from", "{dir}/pic", "--pictures-to",
        "{dir}/file"},
       2, "3.0版的图片文件夹不存在，升级没有开始！"},
      {{"check", "--source", "{sample}", "--pictures-from", "{dir}/nopic"}, 2, "2.3版的图片文件夹不存在，升级没有开始！"},
      {{"check", "--source", "{dir}/missing.mdb"}, 2, "无效的2.3个人版源数据！"},
      {{"run", "--source", "{dir}/missing.mdb", "--target", "{target}"}, 2, "无效的2.3个人版源数据！"},
      {{"run", "--source", "{sample}", "--target", "sqlite:{dir}/none.db"}, 2, "3.0版本数据库连接失败！"},
      {{"init-target", "--sql=mssql"}, 0, "-- The stand-in 3.0 schema for SQL Server, written by \"zvupgrade init-target --sql mssql\"."},
      {{"init-target", "--sql=pg"}, 2, "错误：--sql 只能是 mssql"},
      {{"check", "--source={sample}"}, 0, kCheckFirstLine},
      {{"run", "--source={sample}", "--target={target}", "--pictures-from={dir}/pic", "--pictures-to={dir}/pic"}, 0,
       " 1. 清空数据表 … 升级中"},
  };
  // Fills the marks in both the arguments and the expected line, repeating until none is left, so
  // a value must not contain its own mark.
  auto expand = [&](std::string text) {
    for (auto [mark, value] : {std::pair{"{sample}", Sample()}, {"{target}", Target()}, {"{dir}", dir_.File("")}}) {
      for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
        std::string filled = value;
        // dir_.File("") ends with a separator while the cases write "{dir}/pic"; without this the
        // path would contain two.
        if (mark == std::string("{dir}")) filled.pop_back();  // the folder without its separator
        text.replace(at, std::string(mark).size(), filled);
      }
    }
    return text;
  };
  for (const CommandCase& c : cases) {
    // A case that succeeds may fill the target, so every case starts from a new empty one and the
    // cases do not depend on their order.
    ASSERT_EQ(Zv({"init-target", "--force", Target()}).code, 0);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) args.push_back(expand(arg));
    Outcome outcome = Zv(args);
    std::string shown = args.empty() ? "(none)" : args[0] + " " + (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(outcome.code, c.code) << shown << "\n" << outcome.out;
    // Standard error is the tail of `out`, so cutting its length from the end leaves standard
    // output. With 100 characters in all and 30 of them errors, the first 70 remain.
    std::string stdoutText = outcome.out.substr(0, outcome.out.size() - outcome.errors.size());
    EXPECT_EQ(FirstLine(c.code == 0 ? stdoutText : outcome.errors), expand(c.firstLine)) << shown;
    if (c.code != 0) {
      // A check that gets past its options says first what it works on, even when it cannot start.
      bool checkStarted = !args.empty() && args[0] == "check" && c.firstLine.find("错误") == std::string::npos;
      EXPECT_EQ(stdoutText, checkStarted ? std::string(kCheckFirstLine) + "\n" : "") << shown;
    }
    // These messages must stay on one line. The pointer to --help is allowed as a second line, so
    // two line ends are expected when it is present and one when it is not.
    if (c.firstLine.starts_with("错误：") && c.code == 2) {
      bool usage = outcome.errors.find("\n请运行 zvupgrade --help 查看用法。\n") != std::string::npos;
      EXPECT_EQ(std::count(outcome.errors.begin(), outcome.errors.end(), '\n'), usage ? 2 : 1) << outcome.errors;
    }
  }
}

// Any ODBC connection string names a target: through the SQLite ODBC driver the run writes
// the embedded database, and neither the terminal nor the report shows its password.
TEST_F(CommandLineTest, AnOdbcTargetIsWrittenAndItsPasswordNeverShown) {
  EXPECT_NE(Zv({"--help"}).out.find("odbc:连接字符串（任一ODBC连接字符串，如 odbc:DSN=zv30;UID=sa;PWD=密码"),
            std::string::npos);
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // The password is appended to a working connection string purely to have something that must not
  // be shown. The test needs the SQLite ODBC driver to be installed.
  std::string connection = SqliteOdbcConnectionString(dir_.File("zv30.db")) + ";PWD=secret-pw";
  Outcome outcome = Zv({"run", "--source", Sample(), "--target", "odbc:" + connection});
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  EXPECT_EQ(outcome.out.find("secret-pw"), std::string::npos) << outcome.out;
  ReportFile report = ReadReport(outcome.out);
  EXPECT_NE(report.text.find("ODBC Driver=SQLite3;Database=" + dir_.File("zv30.db")), std::string::npos) << report.text;
  // The key stays visible and its value is replaced by asterisks, so the report still shows that a
  // password was given.
  EXPECT_NE(report.text.find(";PWD=***"), std::string::npos) << report.text;
  EXPECT_EQ(report.text.find("secret-pw"), std::string::npos) << report.text;
  // Read through SQLite directly, not ODBC, which proves that the rows reached the file itself.
  EXPECT_EQ(Texts("select count(*) from G_Goods_GoodsList"), std::vector<std::string>{"13|"});
}

// A 3.0 database that already holds orders is emptied only when the command line says so.
TEST_F(CommandLineTest, ATargetWithOrdersIsEmptiedOnlyWithReplaceExisting) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  {
    // The block closes this connection before the run starts, so the refusal that follows is about
    // the rows and not about a database in use.
    SqliteConnection db(dir_.File("zv30.db"));
    db.Execute("insert into G_Trade_TradeList (TradeID, TradeNO) values (7, 'T7')");
    db.Execute("insert into G_Stock_StockIN (StockINID) values (1)");
    db.Execute("insert into G_Stock_StockOut (StockOutID) values (2)");
  }
  Outcome refused = Upgrade(Sample());
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.out, refused.errors);
  // One row in StockIN and one in StockOut are counted together, which gives the 2 stock records
  // of the message.
  EXPECT_EQ(FirstLine(refused.errors), "3.0版本数据库“" + dir_.File("zv30.db") + "”中已有数据：订单 1 条、出入库单 2 条。");
  EXPECT_NE(refused.errors.find("上次没有完成的升级"), std::string::npos);
  EXPECT_NE(refused.errors.find("请加上 --replace-existing 再运行"), std::string::npos);
  EXPECT_EQ(Texts("select TradeNO from G_Trade_TradeList"), std::vector<std::string>{"T7|"});
  EXPECT_TRUE(Texts("select * from G_Cfg_WareHouseList").empty());

  Outcome allowed = Zv({"run", "--source", Sample(), "--target", Target(), "--replace-existing"});
  EXPECT_EQ(allowed.code, 0) << allowed.out;
  EXPECT_EQ(allowed.errors, "");
  // The same line is printed whether the run is refused or allowed; with the flag it is a notice
  // on standard output, and standard error stays empty.
  EXPECT_EQ(FirstLine(allowed.out), "3.0版本数据库“" + dir_.File("zv30.db") + "”中已有数据：订单 1 条、出入库单 2 条。");
  EXPECT_TRUE(Texts("select TradeNO from G_Trade_TradeList where TradeNO='T7'").empty());
}

TEST_F(CommandLineTest, AnEmptyTargetAsksNothing) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome outcome = Upgrade(Sample());
  EXPECT_EQ(outcome.code, 0) << outcome.out;
  EXPECT_EQ(outcome.out.find("已有数据"), std::string::npos);
  EXPECT_EQ(FirstLine(outcome.out), " 1. 清空数据表 … 升级中");
}


// The report of a sample run proves it: every business table balances, its differences
// explained (the log line of a deleted order, the platform orders of 2010), and the totals
// are equal on both sides.
TEST_F(CommandLineTest, ARunLeavesAReportBesideThe23FileThatBalances) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome outcome = Upgrade(Sample());
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  ReportFile report = ReadReport(outcome.out);
  ASSERT_FALSE(report.path.empty()) << outcome.out;
  std::filesystem::path path(report.path);
  // The report is saved in the folder of the 2.3 file, not in the current folder or that of the
  // target.
  EXPECT_EQ(path.parent_path(), std::filesystem::path(Sample()).parent_path());
  EXPECT_TRUE(path.filename().string().starts_with("升级报告-20")) << report.path;
  // The UTF-8 byte order mark. Together with the equal numbers of line feeds and carriage returns
  // below, it fixes the file's encoding and line ends.
  EXPECT_EQ(report.bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(std::count(report.bytes.begin(), report.bytes.end(), '\n'),
            std::count(report.bytes.begin(), report.bytes.end(), '\r'));
  const std::string& text = report.text;
  // A table balances when rows written plus rows explained equal rows read: for the order log 16 +
  // 1 = 17, and for the platform orders 6 + 3 + 1 + 1 + 2 = 13. The figures come from the sample,
  // so a change to it has to be followed here.
  for (const char* expected : {"数据升级报告", "结果：升级完毕！", "一、任务", "  4. 升级货品信息：完毕",
                               "二、2.3与3.0的对照", "三、应原样升级的金额和数量的合计", "四、需要留意的情况",
                               "五、读取的2.3表和记录数", "  货品（kx_Goods）：13", "六、写入的3.0表和行数",
                               "  G_Goods_GoodsList：13",
                               "  货品（kx_Goods → G_Goods_GoodsList）：读取 13 条，写入 13 条，相符",
                               "  订单历史记录（kx_TradeLog → G_Trade_Log）：读取 17 条，写入 16 条，相符（未写入：所属订单在2.3中不存在的 1 条）",
                               "  原始订单（es_TradeLog → G_API_TradeList）：读取 13 条，写入 6 条，相符（未写入：2011年以前获取（或获取时间为空）的 3 条、"
                               "发货状态为4的 1 条、等待卖家付款的 1 条、发货状态或交易状态为空的 2 条）", "G_Goods_EditLog 13",
                               "订单总金额（kx_Trade.TradeValue → G_Trade_TradeList.AllTotal）：2.3 合计 ", "库存数量（kx_Goods.Stock → G_Stock_Spec.Stock）：2.3 合计 "}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // None of the words for a mismatch, unequal totals or a comparison that could not be made may
  // appear anywhere in the report.
  EXPECT_EQ(text.find("不符"), std::string::npos) << text;
  EXPECT_EQ(text.find("不相等"), std::string::npos) << text;
  EXPECT_EQ(text.find("无法核对"), std::string::npos) << text;
}

// A run that an error ends leaves its report too: the error, the task and table it stopped
// in, and what to do next; its last line on standard error gives the path.
TEST_F(CommandLineTest, ARunThatStopsOnAnErrorLeavesAReportNamingWhere) {
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  mdbgen::WriteJet4(faulty, dir_.File("faulty.mdb"));
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome outcome = Upgrade(dir_.File("faulty.mdb"));
  ASSERT_EQ(outcome.code, 1) << outcome.out;
  // Reads from standard error alone, since a failed run names its report there.
  ReportFile report = ReadReport(outcome.errors);
  ASSERT_FALSE(report.path.empty()) << outcome.out;
  // The fault is in row 2 counted from 0, so the report speaks of the third of 13 records. The
  // task with the error stays marked as under way and the next one as waiting.
  for (const char* expected : {"结果：升级出错，未完成。", "错误：kx_Goods 货品编号 G002 的 Stock 不是数字",
                               "出错的任务：升级货品信息，升级：kx_Goods（共 13 条，第 3 条附近）", "下一步：",
                               "  4. 升级货品信息：升级中", "  5. 升级客户资料：等待", "二、2.3与3.0的对照"}) {
    EXPECT_NE(report.text.find(expected), std::string::npos) << expected << "\n" << report.text;
  }
}

TEST_F(CommandLineTest, ACheckLeavesItsReportToo) {
  Outcome outcome = Zv({"check", "--source", Sample()});
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  ReportFile report = ReadReport(outcome.out);
  // A check's report has a different file name from a run's, so the two can be told apart in the
  // same folder.
  EXPECT_TRUE(std::filesystem::path(report.path).filename().string().starts_with("升级检查报告-")) << outcome.out;
  EXPECT_NE(report.text.find("结果：检查完毕！检查通过"), std::string::npos) << report.text;
  EXPECT_NE(report.text.find("3.0数据库：检查用的临时数据库"), std::string::npos) << report.text;
  EXPECT_EQ(report.text.find("无法核对"), std::string::npos) << report.text;
}

// The totals are read whole: a fraction with leading zeros keeps them on both sides.
TEST_F(CommandLineTest, TheReportsTotalsKeepEveryDigitOfTheirFraction) {
  mdbgen::JetDatabase exact = mdbgen::MakeSample23();
  // All stocks but the first are set to 0, so the total is known to be exactly 0.05. Printing the
  // fraction as the number 5, without its leading zero, would turn it into 0.5.
  for (std::size_t row = 0; row < mdbgen::FindTable(exact, "kx_Goods").rows.size(); ++row) {
    SetCell(exact, "kx_Goods", row, "Stock", std::string(row == 0 ? "0.05" : "0"));
  }
  for (std::size_t row = 0; row < mdbgen::FindTable(exact, "kx_Customer").rows.size(); ++row) {
    // Money counts in ten-thousandths: 120007 is 12.0007, which puts three zeros in front of the
    // last digit.
    SetCell(exact, "kx_Customer", row, "preDeposit", Money{row == 0 ? 120007 : 0});
  }
  mdbgen::WriteJet4(exact, dir_.File("exact.mdb"));
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome outcome = Upgrade(dir_.File("exact.mdb"));
  ASSERT_EQ(outcome.code, 0) << outcome.out;
  std::string text = ReadReport(outcome.out).text;
  // Returns the first line that begins with `start`, without its line end, or an empty string.
  // Searching with a newline in front keeps text in the middle of a line from matching.
  auto line = [&](const std::string& start) {
    std::size_t at = text.find("\n" + start);
    return at == std::string::npos ? std::string() : text.substr(at + 1, text.find('\n', at + 1) - at - 1);
  };
  EXPECT_EQ(line("  库存数量（"), "  库存数量（kx_Goods.Stock → G_Stock_Spec.Stock）：2.3 合计 0.05；3.0 0.05，相等") << text;
  EXPECT_EQ(line("  客户预存款（"),
            "  客户预存款（kx_Customer.preDeposit → G_Customer_CustomerList.Balance）：2.3 合计 12.0007；3.0 12.0007，相等")
      << text;
}

// However a check ends, passed, failed or unable to start, its temporary folder is gone.
TEST_F(CommandLineTest, ACheckLeavesNothingInTheTemporaryFolder) {
  std::string tmpdir = dir_.File("tmp");
  std::filesystem::create_directory(tmpdir);
  // Points the temporary folder at an empty one of the test's own, and its destructor removes the
  // variable even when the test leaves early.
  struct TemporaryFolderHere {
    explicit TemporaryFolderHere(const std::string& path) { setenv("TMPDIR", path.c_str(), 1); }
    ~TemporaryFolderHere() { unsetenv("TMPDIR"); }
  } here(tmpdir);
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  mdbgen::WriteJet4(faulty, dir_.File("faulty.mdb"));
  // One source for each way a check can end: passed with 0, problems found with 1, not able to
  // start with 2.
  const std::pair<std::string, int> ways[] = {
      {Sample(), 0}, {dir_.File("faulty.mdb"), 1}, {WriteFile("notes.mdb", "hello"), 2}};
  for (const auto& [source, code] : ways) {
    Outcome outcome = Zv({"check", "--source", source});
    EXPECT_EQ(outcome.code, code) << outcome.out;
    // The folder is looked at after each ending, so a leftover is reported with the source that
    // caused it.
    EXPECT_TRUE(std::filesystem::is_empty(tmpdir)) << source;
  }
}

namespace {

struct TargetGapCase {
  const char* name;
  // Makes the 3.0 file at the path given; the run is refused with `firstLine` and `gap`.
  void (*make)(const std::string& path);
  const char* firstLine;
  const char* gap;
};

// Builds a complete 3.0 database, puts an order into it and then applies the change that makes it
// incomplete. The order is there to be lost: a run that emptied tables before noticing the gap
// would remove it.
void ChangeTarget(const std::string& path, const char* script) {
  CreateEmbeddedTarget(path, false);
  SqliteConnection db(path);
  db.RunScript(std::string("insert into G_Trade_TradeList (TradeID, TradeNO) values (7, 'T7');") + script);
}

class TargetGapTest : public CommandLineTest, public ::testing::WithParamInterface<TargetGapCase> {};

}  // namespace

// A 3.0 database that lacks what the run empties or writes, or is no 3.0 database at all,
// stops the run before anything is emptied, even with --replace-existing: exit 2, the gap
// named, the file as it was, byte for byte.
TEST_P(TargetGapTest, StopsTheRunBeforeAnythingIsEmptied) {
  GetParam().make(dir_.File("zv30.db"));
  // Comparing the file byte for byte is stricter than comparing rows: it also catches a write that
  // was rolled back or a change made merely by opening the file.
  const std::string before = ReadBytes(dir_.File("zv30.db"));
  Outcome refused = Zv({"run", "--source", Sample(), "--target", Target(), "--replace-existing"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_EQ(refused.out, refused.errors);
  // The order in the target would normally bring up the notice about existing data. Here the gap
  // is named first, so completeness is judged before that.
  EXPECT_EQ(FirstLine(refused.errors), GetParam().firstLine);
  EXPECT_NE(refused.errors.find(GetParam().gap), std::string::npos) << refused.errors;
  EXPECT_EQ(refused.errors.find("清空数据表"), std::string::npos) << refused.errors;
  // The fault lies in the 3.0 database, so the advice to correct something in 2.3 would send the
  // user to the wrong place.
  EXPECT_EQ(refused.errors.find("2.3中改正"), std::string::npos) << refused.errors;
  EXPECT_EQ(ReadBytes(dir_.File("zv30.db")), before);
}

// The first three cases lack one table or column of an otherwise good database, the fourth is a
// valid SQLite file of another program, and the last two are not databases at all. The last two
// fail at the connection and so get a different headline.
INSTANTIATE_TEST_SUITE_P(
    Gaps, TargetGapTest,
    ::testing::Values(
        TargetGapCase{"NoNotes", [](const std::string& p) { ChangeTarget(p, "drop table G_OA_Notes;"); },
                      "3.0版本数据库不完整，升级没有开始！", "  3.0数据库中没有表 G_OA_Notes\n"},
        TargetGapCase{"NoSettings", [](const std::string& p) { ChangeTarget(p, "drop table G_Cfg_Sys;"); },
                      "3.0版本数据库不完整，升级没有开始！", "  3.0数据库中没有表 G_Cfg_Sys\n"},
        TargetGapCase{"NoWrittenColumn",
                      [](const std::string& p) { ChangeTarget(p, "alter table G_Customer_CustomerList drop column Mobile;"); },
                      "3.0版本数据库不完整，升级没有开始！", "  3.0数据库的 G_Customer_CustomerList 中没有列 Mobile\n"},
        TargetGapCase{"AnotherProgramsDatabase",
                      [](const std::string& p) {
                        sqlite3* db = nullptr;
                        sqlite3_open(p.c_str(), &db);
                        sqlite3_exec(db, "create table Orders (ID integer primary key); insert into Orders values (7);",
                                     nullptr, nullptr, nullptr);
                        sqlite3_close(db);
                      },
                      "3.0版本数据库不完整，升级没有开始！", "  3.0数据库中没有表 G_Trade_TradeList\n"},
        TargetGapCase{"EmptyFile", [](const std::string& p) { std::ofstream(p, std::ios::binary); },
                      "3.0版本数据库连接失败！", "是空文件，不是3.0数据库"},
        TargetGapCase{"TextFile", [](const std::string& p) { std::ofstream(p, std::ios::binary) << "orders: 20000\n"; },
                      "3.0版本数据库连接失败！", "不是3.0数据库（不是SQLite数据库文件）"}),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

struct StartCheckCase {
  const char* name;
  std::vector<std::string> args;  // "{sample}", "{target}" and "{dir}" stand for the test's files
  // Compared as a whole line, so it has to be complete, punctuation included.
  std::string message;            // a line of standard error: the headline, or the cause below it
};

// Every report file in `folder`, its subfolders included.
std::vector<std::string> ReportFiles(const std::string& folder) {
  // Goes by the word for "report" in the file name, which the reports of runs and of checks share.
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().find("报告") != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

}  // namespace

// A run or check that cannot start says why in one message of its own, the fixed headline
// first and the cause and the next step below it; it exits 2, leaves no report of a run that
// never began and the 3.0 database as it was.
TEST_F(CommandLineTest, StartChecksRefuseWithOneMessageEach) {
  std::filesystem::create_directories(dir_.File("pic"));
  std::filesystem::create_directories(dir_.File("home"));
  WriteFile("notes.mdb", "orders: 20000\n");
  WriteFile("empty.mdb", "");
  mdbgen::JetDatabase newer = mdbgen::MakeSample23();
  mdbgen::WriteJet4(newer, dir_.File("newer.mdb"));
  {
    // Opened for reading and writing together, so the file is changed in place; opening for output
    // alone would empty it. The block closes the stream, which writes the byte before a case reads
    // the file.
    std::fstream accdb(dir_.File("newer.mdb"), std::ios::binary | std::ios::in | std::ios::out);
    accdb.seekp(0x14);
    accdb.put('\x02');  // the version byte of Access 2007's format
  }
  sqlite3* other = nullptr;
  sqlite3_open(dir_.File("other.db").c_str(), &other);
  sqlite3_exec(other, "create table Orders (ID integer primary key);", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  const std::string kChoose = "下一步：请选择2.3个人版的数据文件（通常是2.3安装目录下的 db23.mdb），然后重新开始。";
  const std::vector<StartCheckCase> cases = {
      {"no 2.3 file", {"run", "--source=", "--target", "{target}"}, "错误：--source 缺少文件名"},
      {"missing 2.3 file", {"run", "--source", "{dir}/missing.mdb", "--target", "{target}"},
       "找不到2.3数据文件“{dir}/missing.mdb”：没有这个文件。"},
      {"missing 2.3 file, check", {"check", "--source", "{dir}/missing.mdb"}, kChoose},
      {"a folder", {"run", "--source", "{dir}/pic", "--target", "{target}"},
       "这不是2.3的数据库文件：“{dir}/pic”是一个文件夹。"},
      {"a text file", {"run", "--source", "{dir}/notes.mdb", "--target", "{target}"},
       "这不是2.3的数据库文件：“{dir}/notes.mdb”不是Access数据库。"},
      {"a text file, check", {"check", "--source", "{dir}/notes.mdb"},
       "这不是2.3的数据库文件：“{dir}/notes.mdb”不是Access数据库。"},
      {"an empty file", {"run", "--source", "{dir}/empty.mdb", "--target", "{target}"},
       "这不是2.3的数据库文件：“{dir}/empty.mdb”不是Access数据库。"},
      {"a newer Access file", {"run", "--source", "{dir}/newer.mdb", "--target", "{target}"},
       "这不是2.3的数据库文件：“{dir}/newer.mdb”不是Jet 3或Jet 4格式的Access数据库（版本 2）。"},
      {"one picture folder", {"run", "--source", "{sample}", "--target", "{target}", "--pictures-from", "{dir}/pic"},
       "错误：--pictures-from 和 --pictures-to 要一起给出"},
      {"missing 2.3 picture folder",
       {"run", "--source", "{sample}", "--target", "{target}", "--pictures-from", "{dir}/nopic", "--pictures-to", "{dir}/pic"},
       "2.3版的图片文件夹不存在，升级没有开始！"},
      {"missing 2.3 picture folder, check", {"check", "--source", "{sample}", "--pictures-from", "{dir}/nopic"},
       "找不到文件夹“{dir}/nopic”。"},
      {"missing 3.0 picture folder",
       {"run", "--source", "{sample}", "--target", "{target}", "--pictures-from", "{dir}/pic", "--pictures-to", "{dir}/nofile"},
       "3.0版的图片文件夹不存在，升级没有开始！"},
      {"missing 3.0 database", {"run", "--source", "{sample}", "--target", "sqlite:{dir}/none.db"}, "3.0版本数据库连接失败！"},
      {"no 3.0 tables", {"run", "--source", "{sample}", "--target", "sqlite:{dir}/other.db", "--replace-existing"},
       "“{dir}/other.db”缺少升级要用的表或列（共 162 处）：它不是完整的3.0数据库。什么都没有改动。"},
      {"no 3.0 tables, next step", {"run", "--source", "{sample}", "--target", "sqlite:{dir}/other.db"},
       "下一步：请选对内嵌的3.0数据库，或用 zvupgrade init-target sqlite:路径 新建一个，再升级。"},
  };
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // Both files are read once before the loop. Every case must leave them as they were, so one case
  // also does not disturb the next.
  const std::string target = ReadBytes(dir_.File("zv30.db")), otherTarget = ReadBytes(dir_.File("other.db"));
  const char* home = std::getenv("HOME");
  const std::string homeBefore = home ? home : "";
  // Points the fallback place for reports into the test folder, where ReportFiles searches, so
  // that a report written there would be noticed too.
  setenv("HOME", dir_.File("home").c_str(), 1);  // where a report goes when the 2.3 folder takes none
  for (const StartCheckCase& c : cases) {
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      // The mark here includes the slash, because dir_.File("") already ends with a separator and
      // replaces both together.
      for (auto [mark, value] : {std::pair<std::string, std::string>{"{sample}", Sample()}, {"{target}", Target()},
                                 {"{dir}/", dir_.File("")}}) {
        for (std::size_t at; (at = arg.find(mark)) != std::string::npos;) arg.replace(at, mark.size(), value);
      }
      args.push_back(arg);
    }
    std::string message = c.message;
    // 6 is the length of "{dir}/", the mark with its slash.
    for (std::size_t at; (at = message.find("{dir}/")) != std::string::npos;) message.replace(at, 6, dir_.File(""));
    Outcome outcome = Zv(args);
    EXPECT_EQ(outcome.code, 2) << c.name << "\n" << outcome.out;
    // A line end is put before the output and around the message, so the message must fill a line
    // of its own and the very first line can match as well.
    EXPECT_NE(("\n" + outcome.errors).find("\n" + message + "\n"), std::string::npos) << c.name << "\n" << outcome.errors;
    EXPECT_EQ(outcome.errors.find("2.3中改正"), std::string::npos) << c.name;
    // A task prints this text when it starts, so its absence shows that no task began.
    EXPECT_EQ(outcome.out.find("升级中"), std::string::npos) << c.name << "\n" << outcome.out;
    EXPECT_EQ(ReportFiles(dir_.File("")), std::vector<std::string>{}) << c.name;
    EXPECT_EQ(ReadBytes(dir_.File("zv30.db")), target) << c.name;
    EXPECT_EQ(ReadBytes(dir_.File("other.db")), otherTarget) << c.name;
  }
  setenv("HOME", homeBefore.c_str(), 1);
}

// After an error the next step says where the fault lies and what of the run is in 3.0: a
// 2.3 value is corrected in 2.3; a fault of the 3.0 database is mended there, and the
// failing task's rows are not promised.
TEST_F(CommandLineTest, TheNextStepFollowsWhereTheFaultLies) {
  mdbgen::JetDatabase faulty = mdbgen::MakeSample23();
  // A bad value in the goods: the basic data before it is complete, and the goods task ends in the
  // middle. The next step below has to describe both.
  SetCell(faulty, "kx_Goods", 2, "Stock", std::string("12,5"));
  mdbgen::WriteJet4(faulty, dir_.File("faulty.mdb"));
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  Outcome value = Upgrade(dir_.File("faulty.mdb"));
  ASSERT_EQ(value.code, 1) << value.out;
  EXPECT_NE(value.errors.find("下一步：错误在2.3的数据中：请在2.3中改正上面所说的这条记录"
                             "（在窗口中点“检查”，或在命令行运行 zvupgrade check，可一次列出所有这样的值）"),
            std::string::npos)
      << value.errors;
  EXPECT_NE(value.errors.find("已完成的任务（升级基础资料）的数据已保留在3.0数据库中；"
                              "“升级货品信息”只升级了出错记录之前的记录。"),
            std::string::npos)
      << value.errors;
  EXPECT_NE(ReadReport(value.errors).text.find("下一步：错误在2.3的数据中"), std::string::npos);

  // The 3.0 database refuses the customers: a fault the 2.3 data has no part in.
  SqliteConnection(dir_.File("zv30.db"))
      .RunScript("create trigger refuse before insert on G_Customer_CustomerList "
                 "begin select raise(abort, 'the 3.0 database refuses'); end;");
  // The earlier run left rows behind, so the flag is needed. Clearing the tables leaves the
  // trigger in place, and the run gets through the basic data and the goods before the customers
  // are refused.
  Outcome target = Zv({"run", "--source", Sample(), "--target", Target(), "--replace-existing"});
  ASSERT_EQ(target.code, 1) << target.out;
  EXPECT_NE(target.errors.find("下一步：错误在3.0数据库一方，不在2.3的数据中，2.3无需改动"), std::string::npos) << target.errors;
  // The advice differs from the first case: rows not yet committed when the database failed were
  // undone, so the message does not say that everything before the error was kept.
  EXPECT_NE(target.errors.find("已完成的任务（升级基础资料、升级货品信息）的数据已保留在3.0数据库中；"
                               "“升级客户资料”没有升级完，它出错前写入的记录不一定都在3.0数据库中（出错时尚未提交的已撤销）"),
            std::string::npos)
      << target.errors;
  EXPECT_EQ(target.errors.find("2.3中改正"), std::string::npos) << target.errors;
  EXPECT_NE(ReadReport(target.errors).text.find("下一步：错误在3.0数据库一方"), std::string::npos);
}

// A full disk under the 3.0 file in the middle of a run (here: files may not grow past their
// size after the reset) is a 3.0 fault, and said so.
TEST_F(CommandLineTest, AFullDiskMidRunIsA30Fault) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // The target was created before the fork and without a limit, so the 96 * 1024 = 98304 bytes
  // affect just the run. The limit must leave room for the empty database and the reset but not
  // for the whole upgrade; a larger schema may need another number.
  pid_t child = fork();
  if (child == 0) {
    rlimit small{96 * 1024, 96 * 1024};
    setrlimit(RLIMIT_FSIZE, &small);
    signal(SIGXFSZ, SIG_IGN);
    Outcome failed = Upgrade(Sample());
    bool said = failed.errors.find("下一步：错误在3.0数据库一方") != std::string::npos &&
                failed.errors.find("2.3中改正") == std::string::npos;
    // A failed expectation inside the child would not reach the parent's test result, so the child
    // prints the output for whoever has to look into it.
    if (failed.code != 1 || !said) std::fprintf(stderr, "%s\n", failed.out.c_str());
    _exit(failed.code == 1 && said ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

namespace {

// The rows of a table another program sees committed in the database, read without waiting.
std::int64_t CommittedRows(const std::string& path, const char* table) {
  // Stays -1 when the file cannot be opened or the count cannot be read, for example because it is
  // locked at that moment. No busy time-out is set, so a lock makes the call return at once; a
  // caller that polls treats -1 as "not yet".
  sqlite3* db = nullptr;
  sqlite3_int64 rows = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* count = nullptr;
    std::string sql = std::string("select count(*) from ") + table;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &count, nullptr) == SQLITE_OK && sqlite3_step(count) == SQLITE_ROW) {
      rows = sqlite3_column_int64(count, 0);
    }
    // Finalizing a null statement does nothing, so this also fits the path where preparing failed.
    // It has to come before the close, which is refused while a statement is open.
    sqlite3_finalize(count);
  }
  sqlite3_close(db);
  return rows;
}

}  // namespace

// Two programs side by side: while a real run writes into the target, init-target --force
// from another process is refused and the run goes on into the file at the path, which ends
// holding every order.
TEST_F(CommandLineTest, InitTargetForceBesideARunningUpgradeIsRefused) {
  // Large enough that the orders are still being written when the second program starts; a much
  // smaller number could let the run finish first.
  constexpr int kOrders = 4000;
  mdbgen::WriteJet4(mdbgen::MakeSynthetic23(kOrders), dir_.File("big.mdb"));
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  pid_t run = fork();
  if (run == 0) {
    // Codes 3 and 4 lie outside the program's own 0 to 2, so a child that could not redirect its
    // output or start the program is recognised by its exit status.
    if (!freopen("/dev/null", "w", stdout)) _exit(3);
    execl(ZVUPGRADE_BINARY, ZVUPGRADE_BINARY, "run", "--source", dir_.File("big.mdb").c_str(), "--target",
          Target().c_str(), static_cast<char*>(nullptr));
    _exit(4);
  }
  // Once goods are committed the run holds the target and has its orders still to write.
  for (int wait = 0; wait < 6000 && CommittedRows(dir_.File("zv30.db"), "G_Goods_GoodsList") <= 0; ++wait) usleep(10'000);
  // The wait above ends as soon as goods are committed, and after 6000 times 10 ms, one minute, at
  // the latest, so a run that never starts does not hang the test.
  std::string output;
  int refused = RunCommand(std::string(ZVUPGRADE_BINARY) + " init-target --force " + Target() + " 2>&1", output);
  int status = 0;
  waitpid(run, &status, 0);
  EXPECT_EQ(refused, 2) << output;
  EXPECT_EQ(output.rfind("3.0版本数据库正在使用中！\n", 0), 0u) << output;
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The expected number comes from generating the same data again, which relies on the generator
  // giving the same number of orders for the same argument. Equal counts show that the run's file
  // was not replaced under it.
  EXPECT_EQ(CommittedRows(dir_.File("zv30.db"), "G_Trade_TradeList"),
            static_cast<std::int64_t>(mdbgen::FindTable(mdbgen::MakeSynthetic23(kOrders), "kx_Trade").rows.size()));
}

// A newer copy of the 2.3 file in the VirtualStore stops run and check before anything is
// touched, naming both files and the two ways on; --source-as-given upgrades the file named.
TEST_F(CommandLineTest, ANewerVirtualStoreCopyIsRefusedUnlessTheFileNamedIsWanted) {
  ASSERT_EQ(Zv({"init-target", Target()}).code, 0);
  // The absolute path begins with a separator, so appending it rebuilds the whole folder path of
  // the 2.3 file below VirtualStore: /tmp/x/db23.mdb becomes .../VirtualStore/tmp/x/db23.mdb.
  std::string copy = dir_.File("AppData/VirtualStore") + std::filesystem::absolute(Sample()).string();
  std::filesystem::create_directories(std::filesystem::path(copy).parent_path());
  std::filesystem::copy_file(Sample(), copy);
  // Sets the copy exactly one hour ahead of the original, so the result does not depend on how
  // finely the file system stores times.
  std::filesystem::last_write_time(copy, std::filesystem::last_write_time(Sample()) + std::chrono::hours(1));
  setenv("LOCALAPPDATA", dir_.File("AppData").c_str(), 1);
  for (const char* command : {"run", "check"}) {
    std::vector<std::string> args{command, "--source", Sample()};
    // A check takes no target, so the option is added for the run alone.
    if (args[0] == "run") args.insert(args.end(), {"--target", Target()});
    Outcome refused = Zv(args);
    EXPECT_EQ(refused.code, 2) << command;
    EXPECT_NE(refused.errors.find("较新的副本：" + copy + "（"), std::string::npos) << refused.errors;
    EXPECT_NE(refused.errors.find("升级没有开始。要升级较新的副本，请把它作为 --source 再运行；确要升级所给的较旧的文件，"
                                  "请加上 --source-as-given 再运行。"),
              std::string::npos)
        << refused.errors;
    // The arguments are otherwise the same, so the flag alone turns the refusal into a success.
    // That the run then needs no --replace-existing also shows that the refused attempt left no
    // orders behind.
    args.push_back("--source-as-given");
    Outcome taken = Zv(args);
    EXPECT_EQ(taken.code, 0) << taken.out;
    EXPECT_NE(taken.out.find("已给出 --source-as-given：升级所给的文件。"), std::string::npos) << taken.out;
  }
  EXPECT_EQ(Texts("select count(*) from G_Cfg_WareHouseList"), (std::vector<std::string>{"1|"}));
  unsetenv("LOCALAPPDATA");
}
