#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "JetWriter.h"
#include "SilentView.h"
#include "TempDir.h"
#include "mdbgen/Schema23.h"
#include "platform/Environment.h"
#include "platform/FileLock.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqliteConnection.h"
#include "toolkit/FileStamp.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/UpgradeDriver.h"

using namespace zv;

namespace {

// Shows nothing; keeps the messages and the question about a newer copy, and answers it.
class AnsweringView : public SilentView {
 public:
  void ShowMessage(std::string_view text, std::string_view) override { messages.emplace_back(text); }
  SourceChoice ChooseSourceCopy(std::string_view situation) override {
    questions.emplace_back(situation);
    return answer;
  }

  SourceChoice answer = SourceChoice::None;
  std::vector<std::string> messages;
  std::vector<std::string> questions;
};

// LOCALAPPDATA pointed at a folder of the test's own while it lives.
class FakeLocalAppData {
 public:
  explicit FakeLocalAppData(const std::string& folder)
      : before_(platform::EnvironmentVariable("LOCALAPPDATA").value_or("")) {
    Set(folder);
  }
  ~FakeLocalAppData() { Set(before_); }

 private:
  static void Set(const std::string& folder) {
#ifdef _WIN32
    _wputenv_s(L"LOCALAPPDATA", PathFromUtf8(folder).c_str());
#else
    if (folder.empty()) {
      unsetenv("LOCALAPPDATA");
    } else {
      setenv("LOCALAPPDATA", folder.c_str(), 1);
    }
#endif
  }

  std::string before_;
};

// A file held open as a running 2.3 program holds its .mdb and .ldb: on Windows open to
// read and write, others allowed to do the same; elsewhere with a flock lock.
class HeldLike23 {
 public:
  explicit HeldLike23(const std::string& path) {
#ifdef _WIN32
    handle_ = CreateFileW(PathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    std::ofstream(path, std::ios::app).close();
    lock_ = std::make_unique<FileLock>(path);
#endif
  }
#ifdef _WIN32
  ~HeldLike23() { CloseHandle(handle_); }
  HeldLike23(const HeldLike23&) = delete;
  HeldLike23& operator=(const HeldLike23&) = delete;

 private:
  HANDLE handle_;
#else
 private:
  std::unique_ptr<FileLock> lock_;
#endif
};

void WriteA23File(const std::string& path) {
  mdbgen::JetDatabase source;
  source.tables = mdbgen::Schema23Tables();
  source.password = "pelmur";
  mdbgen::WriteJet4(source, path);
}

void WriteNoDatabase(const std::string& path) { std::ofstream(PathFromUtf8(path), std::ios::binary) << "not a database"; }

class StartCheckTest : public ::testing::Test {
 protected:
  StartCheckTest() {
    CreateEmbeddedTarget(dir_.File("zv30.db"), false);
    std::filesystem::create_directories(PathFromUtf8(dir_.File("Program Files/Tavirok")));
    settings_.server = "sqlite:" + dir_.File("zv30.db");
    settings_.sourceFile = dir_.File("Program Files/Tavirok/db23.mdb");
    settings_.sourceDbPassword = "pelmur";
  }

  // Whether the run went through to its end.
  bool Run() {
    StandardOpener opener;
    UpgradeDriver driver(view_, opener);
    return driver.Run(settings_);
  }

  // A run that started wrote the default warehouse.
  bool TargetTouched() {
    SqliteConnection target(dir_.File("zv30.db"));
    return !target.Select("select 1 from G_Cfg_WareHouseList").rows.empty();
  }

  TempDir dir_;
  UpgradeSettings settings_;
  AnsweringView view_;
};

struct CopyCase {
  const char* name;
  bool copyNewer;
  SourceChoice answer;
  bool asked;
  const char* upgraded;  // "copy", "chosen" or "" (none)
};

class VirtualStoreTest : public StartCheckTest, public ::testing::WithParamInterface<CopyCase> {};

// The copy Windows keeps in the VirtualStore for a 2.3 program under Program Files: a newer one
// is named beside the chosen file and taken only when the user says so; an older one is left.
// The file not to be upgraded is no database, so the run's end tells which one was read.
TEST_P(VirtualStoreTest, ANewerCopyIsTakenOnlyWhenTheUserSaysSo) {
  const CopyCase& c = GetParam();
  FakeLocalAppData localAppData(dir_.File("LocalAppData"));
  std::filesystem::path relative = std::filesystem::absolute(PathFromUtf8(settings_.sourceFile)).relative_path();
  std::string copy = Utf8FromPath(PathFromUtf8(dir_.File("LocalAppData")) / "VirtualStore" / relative);
  std::filesystem::create_directories(PathFromUtf8(copy).parent_path());
  std::string chosen = settings_.sourceFile;
  for (const std::string& file : {chosen, copy}) {
    std::string role = file == copy ? "copy" : "chosen";
    if (role == c.upgraded || *c.upgraded == '\0') {
      WriteA23File(file);
    } else {
      WriteNoDatabase(file);
    }
  }
  auto now = std::filesystem::last_write_time(PathFromUtf8(chosen));
  std::filesystem::last_write_time(PathFromUtf8(copy), now + std::chrono::hours(c.copyNewer ? 1 : -1));
  view_.answer = c.answer;

  EXPECT_EQ(Run(), *c.upgraded != '\0') << (view_.messages.empty() ? "" : view_.messages.front());
  ASSERT_EQ(view_.questions.size(), c.asked ? 1U : 0U);
  if (c.asked) {
    const std::string& question = view_.questions.front();
    EXPECT_NE(question.find("所选的文件：" + chosen + "（" + FileStamp::Of(chosen).Describe() + "）"), std::string::npos)
        << question;
    EXPECT_NE(question.find("较新的副本：" + copy + "（" + FileStamp::Of(copy).Describe() + "）"), std::string::npos)
        << question;
  }
  EXPECT_EQ(settings_.sourceFile, std::string(c.upgraded) == "copy" ? copy : chosen);
  EXPECT_EQ(TargetTouched(), *c.upgraded != '\0');
  if (*c.upgraded == '\0') {
    EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
  }
}

INSTANTIATE_TEST_SUITE_P(Copies, VirtualStoreTest,
                         ::testing::Values(CopyCase{"NewerTaken", true, SourceChoice::NewerCopy, true, "copy"},
                                           CopyCase{"NewerDeclined", true, SourceChoice::Chosen, true, "chosen"},
                                           CopyCase{"NewerNeither", true, SourceChoice::None, true, ""},
                                           CopyCase{"OlderLeft", false, SourceChoice::NewerCopy, false, "chosen"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct HeldCase {
  const char* name;
  const char* held;  // the file a running 2.3 holds: "db23.ldb", "db23.mdb" or "" (none)
  const char* cause;
};

class HeldSourceTest : public StartCheckTest, public ::testing::WithParamInterface<HeldCase> {};

// A running 2.3 holds its .ldb lock file (and its .mdb open to write): the run does not start,
// and says to close 2.3 first and why. A lock file left behind with nobody holding it stops
// nothing.
TEST_P(HeldSourceTest, ARunning23StopsTheStartChecks) {
  WriteA23File(settings_.sourceFile);
  std::ofstream(PathFromUtf8(dir_.File("Program Files/Tavirok/db23.ldb"))) << "left behind";
  std::unique_ptr<HeldLike23> held;
  if (*GetParam().held) held = std::make_unique<HeldLike23>(dir_.File(std::string("Program Files/Tavirok/") + GetParam().held));

  bool ran = Run();
  EXPECT_EQ(ran, !held);
  EXPECT_EQ(TargetTouched(), !held);
  if (!held) return;
  ASSERT_EQ(view_.messages.size(), 1U);
  EXPECT_EQ(view_.messages.front().substr(0, view_.messages.front().find('\n')), "请先关闭2.3程序");
  EXPECT_NE(view_.messages.front().find(GetParam().cause), std::string::npos) << view_.messages.front();
  EXPECT_NE(view_.messages.front().find("\n下一步：请退出2.3程序"), std::string::npos) << view_.messages.front();
}

INSTANTIATE_TEST_SUITE_P(
    Holders, HeldSourceTest,
    ::testing::Values(HeldCase{"LockFileHeld", "db23.ldb", "它旁边的锁定文件“db23.ldb”被一个正在运行的程序占着"},
                      HeldCase{"DatabaseHeld", "db23.mdb", "正被一个正在运行的程序打开着"},
                      HeldCase{"LockFileLeftBehind", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
