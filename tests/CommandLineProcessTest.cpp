// The terminal command as a process of its own: what a pipe receives while it runs, how
// signals stop it, and a temporary folder that cannot be used.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

#include "JetWriter.h"
#include "TempDir.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Synthetic23.h"
#include "FileSizeLimit.h"
#include "TestTarget.h"
#include "platform/StopSignals.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqliteConnection.h"
#include "toolkit/FieldModes.h"

using namespace zv;

namespace {

namespace fs = std::filesystem;

constexpr int kOrders = 20000;
constexpr const char* kOrdersTask = " 6. 升级订单资料 … 升级中\n";

// `zvupgrade` started in a process group of its own, as a shell starts a job, with standard
// output and standard error into one pipe read here.
class Upgrade {
 public:
  // `tmpdir`: null leaves TMPDIR unset. `fileSizeLimit`: 0 for none.
  Upgrade(const std::vector<std::string>& args, const std::string& config, const char* tmpdir,
          std::uint64_t fileSizeLimit = 0) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);
      dup2(fds[1], STDOUT_FILENO);
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      close(fds[1]);
      setenv("ZVUPGRADE_CONFIG", config.c_str(), 1);
      unsetenv("ZV_SOURCE_DB_PASSWORD");
      tmpdir ? setenv("TMPDIR", tmpdir, 1) : unsetenv("TMPDIR");
      if (fileSizeLimit) LimitOwnFileSize(fileSizeLimit);
      std::vector<char*> argv{const_cast<char*>(ZVUPGRADE_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(ZVUPGRADE_BINARY, argv.data());
      _exit(127);
    }
    setpgid(pid_, pid_);  // either side may get there first
    close(fds[1]);
    out_ = fds[0];
  }
  ~Upgrade() {
    if (out_ >= 0) close(out_);
    if (pid_ > 0 && status_ < 0) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Reads until the output holds `text`; false when the output ends first or after two minutes.
  bool ReadUntil(const std::string& text) {
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (output.find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end || !ReadSome(1000)) return false;
    }
    return true;
  }
  // Whether the process is still running, not yet reaped.
  bool Running() {
    if (status_ >= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    status_ = status;
    return false;
  }
  void Signal(int signal, bool group) { kill(group ? -pid_ : pid_, signal); }
  // Reads the rest of the output and waits for the process; its wait status.
  int Finish() {
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < end && ReadSome(1000)) {
    }
    if (status_ < 0) waitpid(pid_, &status_, 0);
    return status_;
  }

  std::string output;

 private:
  // What came within `milliseconds`; false once the output has ended.
  bool ReadSome(int milliseconds) {
    pollfd ready{out_, POLLIN, 0};
    int polled = poll(&ready, 1, milliseconds);
    if (polled == 0 || (polled < 0 && errno == EINTR)) return true;
    if (polled < 0) return false;
    char buffer[4096];
    ssize_t got = read(out_, buffer, sizeof buffer);
    if (got <= 0) return false;
    output.append(buffer, static_cast<std::size_t>(got));
    return true;
  }

  pid_t pid_ = -1;
  int out_ = -1;
  int status_ = -1;
};

std::string LastLine(const std::string& output) {
  std::string shown = output.substr(0, output.size() - 1);
  return shown.substr(shown.rfind('\n') + 1);
}

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A folder of the test's own and the settings taken from nowhere.
class CommandLineProcess : public ::testing::Test {
 protected:
  std::string Config() const { return own_.File("none.ini"); }

  // One generated 2.3 file of 20,000 orders for every test that needs one, written once.
  static std::string Source() {
    static TempDir dir;
    static std::string path = [] {
      std::string file = dir.File("db23.mdb");
      mdbgen::WriteJet4(mdbgen::MakeSynthetic23(kOrders), file);
      return file;
    }();
    return path;
  }

  // A fresh embedded 3.0 database of this test.
  std::string FreshTarget() {
    std::string path = own_.File("zv30.db");
    CreateEmbeddedTarget(path, false);
    return path;
  }

  TempDir own_;
};

}  // namespace

// Each line goes into the pipe as it is written: a run killed in the sixth task leaves the
// lines of the five tasks done.
TEST_F(CommandLineProcess, OutputToAPipeArrivesLineByLine) {
  std::string target = FreshTarget();
  Upgrade run({"run", "--source", Source(), "--target", "sqlite:" + target}, Config(), nullptr);
  ASSERT_TRUE(run.ReadUntil(kOrdersTask)) << run.output;
  // Output held back comes all at once after the last task, with the rows written.
  EXPECT_EQ(run.output.find("写入3.0的记录数："), std::string::npos) << "the lines came only after the tasks:\n"
                                                                  << run.output;
  run.Signal(SIGKILL, false);
  run.Finish();
  for (const char* done : {" 1. 清空数据表 完毕 ", " 2. 建立默认数据 完毕 ", " 3. 升级基础资料 完毕 ",
                           " 4. 升级货品信息 完毕 ", " 5. 升级客户资料 完毕 "}) {
    EXPECT_NE(run.output.find(done), std::string::npos) << done << "\n" << run.output;
  }
}

namespace {

// The rows of every table of a 3.0 database, by table.
std::map<std::string, std::int64_t> RowCounts(const std::string& path) {
  SqliteConnection db(path);
  std::map<std::string, std::int64_t> counts;
  for (const Row& row : db.Select("select name from sqlite_master where type='table'").rows) {
    std::string table = modes::ReadString(row[0]);
    counts[table] = modes::ReadInteger(db.Select("select count(*) from [" + table + "]").rows.at(0).at(0));
  }
  return counts;
}

class KilledRunTest : public CommandLineProcess, public ::testing::WithParamInterface<bool> {
 protected:
  // The target as `run` is given it: the file itself, or the file through the ODBC driver.
  static std::string Address(const std::string& path, bool odbc) {
    return odbc ? "odbc:" + SqliteOdbcConnectionString(path) : "sqlite:" + path;
  }
};

}  // namespace

// A run killed (SIGKILL, no chance to commit) while it writes the orders keeps every row of
// the tasks it showed 完毕, whether its rows went to the file or in arrays through ODBC.
TEST_P(KilledRunTest, KeepsEveryRowOfTheTasksShownDone) {
  static const std::map<std::string, std::int64_t> whole = [&] {
    std::string path = own_.File("whole.db");
    CreateEmbeddedTarget(path, false);
    Upgrade run({"run", "--source", Source(), "--target", "sqlite:" + path}, Config(), nullptr);
    EXPECT_EQ(WEXITSTATUS(run.Finish()), 0) << run.output;
    return RowCounts(path);
  }();
  std::string target = FreshTarget();
  Upgrade run({"run", "--source", Source(), "--target", Address(target, GetParam())}, Config(), nullptr);
  ASSERT_TRUE(run.ReadUntil(kOrdersTask)) << run.output;
  run.Signal(SIGKILL, false);
  run.Finish();
  ASSERT_NE(run.output.find(" 5. 升级客户资料 完毕 "), std::string::npos) << run.output;
  std::map<std::string, std::int64_t> kept = RowCounts(target);
  for (const char* table : {"G_Cfg_ShopList", "G_Cfg_ProviderList", "G_Goods_GoodsList", "G_Goods_EditLog",
                            "G_Stock_Spec", "G_Goods_GoodsListFitDetail", "G_Customer_CustomerList",
                            "G_Customer_Score"}) {
    EXPECT_EQ(kept[table], whole.at(table)) << table;
  }
  EXPECT_LT(kept["G_Trade_TradeList"], kOrders);
}

INSTANTIATE_TEST_SUITE_P(CommandLineKills, KilledRunTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ThroughOdbc" : "IntoTheFile"; });

namespace {

struct SignalCase {
  const char* name;
  int signal;
  bool check;  // `check` instead of `run`
};

class SignalTest : public CommandLineProcess, public ::testing::WithParamInterface<SignalCase> {};

}  // namespace

// A signal to the job, as Ctrl-C, `kill` or a closed terminal send it, stops the run after the
// record in hand as the window's stop does: a message naming the task, the report, exit 1;
// the rows written stay in 3.0, and `check` leaves no temporary folder.
TEST_P(SignalTest, StopsAsTheWindowsStopDoes) {
  std::string tmpdir = own_.File("tmp");
  fs::create_directory(tmpdir);
  std::string target = GetParam().check ? "" : FreshTarget();
  std::vector<std::string> args = GetParam().check
                                      ? std::vector<std::string>{"check", "--source", Source()}
                                      : std::vector<std::string>{"run", "--source", Source(), "--target", "sqlite:" + target};
  Upgrade upgrade(args, Config(), tmpdir.c_str());
  ASSERT_TRUE(upgrade.ReadUntil(kOrdersTask)) << upgrade.output;
  if (GetParam().check) {
    EXPECT_FALSE(fs::is_empty(tmpdir));
  }
  upgrade.Signal(GetParam().signal, true);
  int status = upgrade.Finish();
  const std::string& out = upgrade.output;
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << "\n" << out;
  EXPECT_EQ(WEXITSTATUS(status), 1) << out;
  std::string message = GetParam().check ? "检查已停止：“升级订单资料”未检查完，检查的结论不完整。\n"
                                         : "升级已停止：“升级订单资料”未升级完，此前升级的数据已保留在3.0版本数据库中。"
                                           "3.0版本数据库现在不完整，使用前必须重新升级一次。\n";
  EXPECT_NE(out.find(message), std::string::npos) << out;
  EXPECT_EQ(out.find("错误："), std::string::npos) << out;
  std::string last = LastLine(out);
  const std::string saved = "升级报告已保存：";
  ASSERT_TRUE(last.starts_with(saved)) << out;
  std::string report = ReadFile(last.substr(saved.size()));
  EXPECT_NE(report.find("结果：" + message.substr(0, message.size() - 1) + "\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  6. 升级订单资料：已停止\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("  7. 升级原始订单资料：等待\r\n"), std::string::npos) << report;
  EXPECT_TRUE(fs::is_empty(tmpdir)) << "left in the temporary folder: " << fs::directory_iterator(tmpdir)->path();
  if (!GetParam().check) {
    SqliteConnection db(target);
    auto count = [&](const char* table) {
      return modes::ReadInteger(db.Select(std::string("select count(*) from ") + table).rows.at(0).at(0));
    };
    EXPECT_GT(count("G_Customer_CustomerList"), 0);
    EXPECT_LT(count("G_Trade_TradeList"), kOrders);
  }
}

INSTANTIATE_TEST_SUITE_P(CommandLineSignals, SignalTest,
                         ::testing::Values(SignalCase{"InterruptRun", SIGINT, false},
                                           SignalCase{"TerminateRun", SIGTERM, false},
                                           SignalCase{"HangUpRun", SIGHUP, false},
                                           SignalCase{"InterruptCheck", SIGINT, true},
                                           SignalCase{"TerminateCheck", SIGTERM, true},
                                           SignalCase{"HangUpCheck", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The first Ctrl-C (SIGTERM, SIGHUP) asks the run to stop at its next record; a run that
// hangs never gets there, and the second one ends the process at once, as it would have
// ended without the run.
TEST(StopSignals, TheSecondSignalEndsARunThatHangs) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    pid_t child = fork();
    if (child == 0) {
      const std::atomic<bool>& stop = platform::CatchStopSignals();
      raise(signal);
      if (!stop) _exit(3);  // the first one was not noted
      raise(signal);        // the run hangs on: only the signal can end it
      _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
        << strsignal(signal) << ": " << (WIFEXITED(status) ? "exited with " + std::to_string(WEXITSTATUS(status)) : "");
  }
}

namespace {

// A temporary folder `check` cannot use: what TMPDIR says, and a cap on the files written.
struct TemporaryFolderCase {
  const char* name;
  std::string (*tmpdir)(const TempDir& dir);
  std::uint64_t fileSizeLimit;
  const char* reason;
};

class TemporaryFolderTest : public CommandLineProcess, public ::testing::WithParamInterface<TemporaryFolderCase> {};

}  // namespace

// Said in Chinese with what to do, exit 2, and nothing left behind.
TEST_P(TemporaryFolderTest, AnUnusableTemporaryFolderCannotStartTheCheck) {
  std::string source = own_.File("db23.mdb");
  mdbgen::WriteJet4(mdbgen::MakeSample23(), source);
  std::string tmpdir = GetParam().tmpdir(own_);
  if (std::string(GetParam().name) == "ReadOnly" && geteuid() == 0) {
    GTEST_SKIP() << "root writes into a read-only folder";
  }
  Upgrade check({"check", "--source", source}, Config(), tmpdir.c_str(), GetParam().fileSizeLimit);
  int status = check.Finish();
  ASSERT_TRUE(WIFEXITED(status)) << check.output;
  EXPECT_EQ(WEXITSTATUS(status), 2) << check.output;
  EXPECT_TRUE(check.output.starts_with("检查在一个临时的3.0数据库中试升级，不改动2.3数据文件，也不写入任何3.0数据库。\n"
                                       "错误：检查无法开始：在系统的临时文件夹中建立检查用的数据库失败。\n"))
      << check.output;
  EXPECT_NE(check.output.find(GetParam().reason), std::string::npos) << check.output;
  EXPECT_NE(check.output.find("下一步：请让环境变量 TMPDIR 指向一个存在、可写、有空闲空间的文件夹"), std::string::npos)
      << check.output;
  EXPECT_EQ(check.output.find("filesystem error"), std::string::npos) << check.output;
  std::error_code ignored;
  if (fs::is_directory(tmpdir, ignored)) {
    EXPECT_TRUE(fs::is_empty(tmpdir)) << check.output;
  }
}

INSTANTIATE_TEST_SUITE_P(
    CommandLineTemporaryFolders, TemporaryFolderTest,
    ::testing::Values(
        TemporaryFolderCase{"Missing", [](const TempDir& dir) { return dir.File("missing"); }, 0, "文件夹不存在"},
        TemporaryFolderCase{"Empty", [](const TempDir&) { return std::string(); }, 0, "TMPDIR=“”"},
        TemporaryFolderCase{"AFile",
                            [](const TempDir& dir) {
                              std::ofstream(dir.File("a-file")) << "x";
                              return dir.File("a-file");
                            },
                            0, "不是文件夹"},
        TemporaryFolderCase{"ReadOnly",
                            [](const TempDir& dir) {
                              fs::create_directory(dir.File("read-only"));
                              chmod(dir.File("read-only").c_str(), 0555);
                              return dir.File("read-only");
                            },
                            0, "不可写"},
        TemporaryFolderCase{"Full",
                            [](const TempDir& dir) {
                              fs::create_directory(dir.File("full"));
                              return dir.File("full");
                            },
                            64 * 1024, "检查用的数据库失败"}),
    [](const auto& info) { return std::string(info.param.name); });
