#include "app/UpgradeForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <thread>

#include "JetWriter.h"
#include "TempDir.h"
#include "mdbgen/Sample23.h"
#include "targets/EmbeddedTarget.h"
#include "upgrade/StandardOpener.h"
#include "window/StubDiscovery.h"
#include "window/StubPickers.h"
#include "window/StubRegistry.h"

namespace {

using Box = zv::FormFace::Box;

// A window without controls: its boxes are texts, and it keeps what it was given to show.
class TextFace : public zv::FormFace {
 public:
  std::map<Box, std::string> boxes;
  std::vector<std::string> messages;
  std::vector<std::string> statuses;
  std::vector<std::string> timesTaken;
  std::vector<bool> ticking;  // each change

  std::string Text(Box box) const override { return boxes.contains(box) ? boxes.at(box) : std::string(); }
  void SetText(Box box, std::string_view text) override { boxes[box] = text; }
  void ClearTaskPanel() override {}
  void ShowTaskPanel() override {}
  void ShowSettings() override {}
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  void ShowElapsed(std::string_view text) override { timesTaken.emplace_back(text); }
  void TickEachSecond(bool on) override { ticking.push_back(on); }
  void SetProgress(int, int) override {}
  void AdvanceProgress(int) override {}
  void AddTask(std::string_view) override {}
  void SetTaskStatus(int, std::string_view) override {}
  void SetTaskElapsed(int, std::string_view) override {}
  void MarkTaskDone(int) override {}
  void Message(Icon, const std::string& text, const std::string&) override { messages.push_back(text); }
  bool YesNo(const std::string&) override { return false; }
  void TakeDownQuestion() override {}
  std::optional<std::string> Password(const std::string&) override { return std::nullopt; }
  std::function<void()> DeliveryWake() override { return [] {}; }
  void SetServerList(const std::vector<std::string>&, bool) override {}
  void CloseWindow() override {}
};

#ifdef _WIN32
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

// The form over a text face, with the sample's 2.3 file and an embedded 3.0 database in
// its boxes; the settings a start writes go to a file of the test's own.
class FormRun : public ::testing::Test {
 protected:
  void SetUp() override {
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), folder_.File("db23.mdb"));
    zv::CreateEmbeddedTarget(folder_.File("zv30.sqlite"), false);
    face_.SetText(Box::Server, "sqlite:" + folder_.File("zv30.sqlite"));
    face_.SetText(Box::SourceFile, folder_.File("db23.mdb"));
    SetConfig(folder_.File("zvupgrade.ini"));
  }
  void TearDown() override { SetConfig(""); }

  static void SetConfig(const std::string& path) {
#ifdef _WIN32
    _putenv_s("ZVUPGRADE_CONFIG", path.c_str());
#else
    path.empty() ? unsetenv("ZVUPGRADE_CONFIG") : setenv("ZVUPGRADE_CONFIG", path.c_str(), 1);
#endif
  }

  // Starts a run and delivers its events, as the window's wake would, until it has ended.
  void Run(zv::RunKind kind) {
    form_.Start(kind);
    while (form_.RunGoingOn()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      form_.DeliverEvents();
    }
  }

  TempDir folder_;
  StubPickers pickers_;
  StubRegistry registry_;
  zv::StandardOpener opener_;
  TextFace face_;
  StubDiscovery discovery_;
  zv::UpgradeForm form_{face_, opener_, zv::AppSettings{}, registry_, discovery_, pickers_};
};

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

// The folders the form writes into its boxes are in the system's own separators, with one
// at the end, also under a Chinese name: the 2.3 file's "pic" beside it, and a folder picked.
TEST(UpgradeForm, FoldersAreShownAsTheSystemWritesThem) {
  TempDir folder;
  std::filesystem::create_directories(zv::PathFromUtf8(folder.File("店铺/pic")));
  StubPickers pickers;
  pickers.file = folder.File("店铺") + kSeparator + "db23.mdb";
  std::ofstream(zv::PathFromUtf8(*pickers.file)) << "x";
  pickers.folder = folder.File("文件");
  StubRegistry registry;
  zv::StandardOpener opener;
  TextFace face;
  StubDiscovery discovery;
  zv::UpgradeForm form(face, opener, zv::AppSettings{}, registry, discovery, pickers);
  form.FillBoxes();
  form.PickSourceFile();
  form.PickFolder(Box::PicturesTo);
  EXPECT_EQ(face.Text(Box::SourceFile), *pickers.file);
  EXPECT_EQ(face.Text(Box::PicturesFrom), folder.File("店铺") + kSeparator + "pic" + kSeparator);
  EXPECT_EQ(face.Text(Box::PicturesTo), folder.File("文件") + kSeparator);
  EXPECT_EQ(pickers.folderStartedIn, folder.File("店铺"));
  EXPECT_EQ(face.Text(Box::Login), "sa");
  EXPECT_EQ(face.Text(Box::Database), "zvra30");
  ASSERT_EQ(face.messages.size(), 1u);  // the 3.0 picture folder asked for
}

// When the form fills the 2.3 picture folder itself, beside the 2.3 file picked, it asks for
// the 3.0 one then and there, saying why; a 3.0 folder already given, a 2.3 folder the user
// filled, or no "pic" beside the file, and nothing is asked.
TEST(UpgradeForm, FillingThe23PicturesAsksForThe30Ones) {
  const struct {
    const char* name;
    bool picBeside;
    const char* from;
    const char* to;
    std::optional<std::string> picked;  // in the test's folder
    const char* toAfter;                // "{picked}": the folder picked, as its box shows it
    bool asked;
  } cases[] = {
      {"picked", true, "", "", "文件", "{picked}", true},
      {"cancelled", true, "", "", std::nullopt, "", true},
      {"3.0 folder given", true, "", "/srv/file/", "文件", "/srv/file/", false},
      {"2.3 folder given", true, "/srv/pic/", "", "文件", "", false},
      {"no pic beside", false, "", "", "文件", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir folder;
    std::filesystem::create_directories(zv::PathFromUtf8(folder.File(c.picBeside ? "店铺/pic" : "店铺")));
    StubPickers pickers;
    pickers.file = folder.File("店铺") + kSeparator + "db23.mdb";
    std::ofstream(zv::PathFromUtf8(*pickers.file)) << "x";
    if (c.picked) pickers.folder = folder.File(*c.picked);
    pickers.folderStartedIn = "not asked";
    StubRegistry registry;
    zv::StandardOpener opener;
    TextFace face;
    StubDiscovery discovery;
  zv::UpgradeForm form(face, opener, zv::AppSettings{}, registry, discovery, pickers);
    face.SetText(Box::PicturesFrom, c.from);
    face.SetText(Box::PicturesTo, c.to);
    form.PickSourceFile();
    std::string toAfter = c.toAfter == std::string("{picked}") ? folder.File("文件") + kSeparator : c.toAfter;
    EXPECT_EQ(face.Text(Box::PicturesTo), toAfter);
    EXPECT_EQ(pickers.folderStartedIn, c.asked ? folder.File("店铺") : "not asked");
    ASSERT_EQ(face.messages.size(), c.asked ? 1u : 0u);
    if (!c.asked) continue;
    std::string pictures = folder.File("店铺") + kSeparator + "pic" + kSeparator;
    EXPECT_EQ(face.messages[0], "2.3的货品图片在“" + pictures + "”，已填入“2.3版路径”。\n"
                                "图片只在两个路径都填上时才升级，还要3.0版的图片文件夹。\n"
                                "下一步：在接着打开的窗口中选择3.0版的图片文件夹（应用服务器目录下的file文件夹）；"
                                "不升级图片时，请点“取消”，再清空“2.3版路径”。");
  }
}

// The status line names what is read in the owner's words with how many are done, beside
// the task's own status, and the report's status while it is written; the time taken counts
// from the task list's start, the window ticking until the end. A check's line says nothing
// more of upgrading than the tasks' own statuses do.
TEST_F(FormRun, ProgressShowsWhatIsReadDoneOfTotalAndTheTimeTaken) {
  for (zv::RunKind kind : {zv::RunKind::Check, zv::RunKind::Upgrade}) {
    SCOPED_TRACE(kind == zv::RunKind::Check ? "check" : "upgrade");
    face_.statuses.clear();
    face_.timesTaken.clear();
    face_.ticking.clear();
    Run(kind);
    EXPECT_TRUE(Contains(face_.statuses, "升级：kx_Trade（订单 20 / 20）"));
    EXPECT_TRUE(Contains(face_.statuses, "升级：kx_Customer（客户 8 / 8）"));
    EXPECT_TRUE(Contains(face_.statuses, "正在核对数据并写升级报告…"));
    // Before the orders are counted, no count of the table before them.
    auto orders = std::find_if(face_.statuses.begin(), face_.statuses.end(),
                               [](const std::string& status) { return status.starts_with("升级：kx_Trade（") || status == "升级：kx_Trade"; });
    ASSERT_NE(orders, face_.statuses.end());
    EXPECT_EQ(*orders, "升级：kx_Trade");
    for (const std::string& status : face_.statuses) {
      std::size_t count = status.find("（");
      EXPECT_TRUE(count == std::string::npos || status.find("升级", count) == std::string::npos) << status;
    }
    ASSERT_FALSE(face_.timesTaken.empty());
    EXPECT_EQ(face_.timesTaken.front(), "已用时 0秒");
    for (const std::string& taken : face_.timesTaken) EXPECT_EQ(taken.rfind("已用时 ", 0), 0u) << taken;
    EXPECT_EQ(face_.ticking, std::vector<bool>({true, false}));
  }
}
