#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "JetWriter.h"
#include "ReportGate.h"
#include "ScriptedDialogs.h"
#include "WindowStubs.h"
#include "window/StubDiscovery.h"
#include "TempDir.h"
#include "app/AppSettings.h"
#include "app/win32/NativeWindow.h"
#include "app/win32/WideText.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Synthetic23.h"
#include "targets/EmbeddedTarget.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Query.h"
#include "upgrade/OutcomeTexts.h"

namespace {

using zv::NativeWindow;

// The window with real databases: the 2.3 file a test writes, and an embedded 3.0 database.
class NativeWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The boxes a start remembers go to a settings file of the test's own.
    _putenv_s("ZVUPGRADE_CONFIG", folder_.File("zvupgrade.ini").c_str());
    window_ = std::make_unique<NativeWindow>(opener_, zv::AppSettings{}, registry_, servers_, pickers_, dialogs_);
    ASSERT_NE(window_->Create(SW_SHOWNORMAL, false), nullptr);
    target_ = folder_.File("目标30.db");
    zv::CreateEmbeddedTarget(target_, false);
    SetText(NativeWindow::kEdit1, "sqlite:" + target_);
  }

  HWND Control(int id) const { return GetDlgItem(window_->Handle(), id); }

  void SetText(int id, const std::string& text) {
    std::wstring wide = zv::Wide(text);
    SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
  }

  std::string Cell(int row, int column) const {
    wchar_t text[256] = {};
    ListView_GetItemText(Control(NativeWindow::kListView1), row, column, text, 256);
    return zv::Narrow(text);
  }

  std::string BoxText(int id) const {
    wchar_t text[MAX_PATH] = {};
    GetWindowTextW(Control(id), text, MAX_PATH);
    return zv::Narrow(text);
  }

  std::vector<std::string> ServerList() const {
    HWND box = Control(NativeWindow::kEdit1);
    std::vector<std::string> names;
    for (LRESULT i = 0, count = SendMessageW(box, CB_GETCOUNT, 0, 0); i < count; ++i) {
      std::wstring name(static_cast<std::size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)), L'\0');
      SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
      names.push_back(zv::Narrow(name));
    }
    return names;
  }

  void ServerBoxSays(int code) {
    HWND box = Control(NativeWindow::kEdit1);
    SendMessageW(window_->Handle(), WM_COMMAND, MAKEWPARAM(NativeWindow::kEdit1, code), reinterpret_cast<LPARAM>(box));
  }

  std::vector<std::string> Statuses() const {
    std::vector<std::string> statuses;
    int rows = ListView_GetItemCount(Control(NativeWindow::kListView1));
    for (int row = 0; row < rows; ++row) statuses.push_back(Cell(row, 1));
    return statuses;
  }

  // Lets the window's messages through until `done`, or fails after a generous wait.
  template <class Condition>
  void PumpUntil(Condition done, std::chrono::seconds limit = std::chrono::seconds(600)) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the window did not get there in time";
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      MSG message;
      while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
  }

  void Press(int button) {
    SendMessageW(Control(button), BM_CLICK, 0, 0);
    PumpUntil([this] { return !window_->Running(); });
  }

  int TargetCount(const char* table) const {
    zv::SqliteConnection target(target_);
    zv::Query count(target);
    count.SetSql(std::string("select count(*) as n from ") + table);
    count.Open();
    return std::stoi(count.FieldByName("n").AsString());
  }

  // Closes the window while the report of the sample's run is being written and answers
  // the question, with `answer`, only after the end message has come.
  void CloseWhileTheReportIsWritten(int button, bool answer) {
    std::string source = folder_.File("样本23.mdb");
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), source);
    SetText(NativeWindow::kEdit8, source);
    gate_.Hold();
    dialogs_.answer = answer;
    dialogs_.whileAsking = [this] {
      gate_.Open();
      PumpUntil([this] { return !dialogs_.messages.empty(); });
    };
    SendMessageW(Control(button), BM_CLICK, 0, 0);
    PumpUntil([this] { return gate_.Reached(); });
    PostMessageW(window_->Handle(), WM_CLOSE, 0, 0);
    PumpUntil([this] { return !window_->Running(); });
  }

  TempDir folder_;
  std::string target_;
  ReportGate gate_;
  GatedOpener opener_{gate_};
  NoRegistry registry_;
  StubDiscovery servers_;
  NoPickers pickers_;
  ScriptedDialogs dialogs_;
  std::unique_ptr<NativeWindow> window_;
};

TEST_F(NativeWindowTest, StartsWithTheFormsDefaults) {
  wchar_t text[64] = {};
  GetWindowTextW(Control(NativeWindow::kEdit3), text, 64);
  EXPECT_EQ(zv::Narrow(text), "sa");
  GetWindowTextW(Control(NativeWindow::kEdit5), text, 64);
  EXPECT_EQ(zv::Narrow(text), "zvra30");
  GetWindowTextW(window_->Handle(), text, 64);
  EXPECT_EQ(zv::Narrow(text), "数据升级工具 For Zentrova  2.3（个人版）->3.0（企业版）");
  EXPECT_TRUE(IsWindowVisible(Control(NativeWindow::kEdit8)));
  EXPECT_FALSE(IsWindowVisible(Control(NativeWindow::kListView1)));
  EXPECT_EQ(SendMessageW(Control(NativeWindow::kEdit4), EM_GETPASSWORDCHAR, 0, 0), L'*');
}

// The server list drops down at once with the local names and a last entry saying that the
// network is searched, which, chosen, leaves in the box what was typed there; the answers
// then fill the list, as wide as its longest name, so that no name is cut.
TEST_F(NativeWindowTest, TheServerListIsSearchedBesideTheWindowAndAsWideAsItsLongestName) {
  const wchar_t longest[] = L"SHOP-SERVER-IN-THE-BACK-OFFICE\\SQLEXPRESS2019";
  servers_.names = {"SHOP", zv::Narrow(longest)};
  servers_.Hold();
  SetText(NativeWindow::kEdit1, "typed");
  ServerBoxSays(CBN_DROPDOWN);
  EXPECT_EQ(ServerList(), (std::vector<std::string>{"127.0.0.1", ".", "(local)", "正在查找网络上的SQL Server…"}));
  HWND box = Control(NativeWindow::kEdit1);
  SendMessageW(box, CB_SETCURSEL, 3, 0);
  ServerBoxSays(CBN_SELCHANGE);
  EXPECT_EQ(BoxText(NativeWindow::kEdit1), "typed");
  ServerBoxSays(CBN_DROPDOWN);  // the search goes on: no second one
  servers_.LetGo();
  PumpUntil([&] { return ServerList().size() == 5; });
  EXPECT_EQ(ServerList(), (std::vector<std::string>{"127.0.0.1", ".", "(local)", "SHOP", zv::Narrow(longest)}));
  EXPECT_EQ(BoxText(NativeWindow::kEdit1), "typed");
  EXPECT_EQ(servers_.calls.load(), 1);
  HDC dc = GetDC(box);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  SIZE text{};
  GetTextExtentPoint32W(dc, longest, static_cast<int>(wcslen(longest)), &text);
  SelectObject(dc, before);
  ReleaseDC(box, dc);
  RECT shown{};
  GetWindowRect(box, &shown);
  LRESULT listWidth = SendMessageW(box, CB_GETDROPPEDWIDTH, 0, 0);
  EXPECT_GT(listWidth, text.cx + GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_GT(listWidth, shown.right - shown.left);
}

// The sample through the start button: every task 完毕 with its check mark, the rows in
// the embedded 3.0 database, "升级完毕！" with the report's path, and the window closed.
TEST_F(NativeWindowTest, UpgradesTheSampleFromTheStartButton) {
  std::string source = folder_.File("样本23.mdb");
  zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), source);
  SetText(NativeWindow::kEdit8, source);
  std::vector<std::string> statuses;
  bool listShown = false;
  dialogs_.onMessage = [&](const ScriptedDialogs::Seen&) {
    statuses = Statuses();
    listShown = IsWindowVisible(Control(NativeWindow::kListView1)) &&
                !IsWindowVisible(Control(NativeWindow::kEdit8));
  };
  Press(NativeWindow::kBitBtn3);
  ASSERT_EQ(dialogs_.messages.size(), 1u) << dialogs_.messages[0].text;
  EXPECT_EQ(dialogs_.messages[0].text.rfind("升级完毕！\n\n需要留意：\n", 0), 0u) << dialogs_.messages[0].text;
  EXPECT_NE(dialogs_.messages[0].text.find("\n\n升级报告已保存："), std::string::npos) << dialogs_.messages[0].text;
  EXPECT_EQ(statuses, std::vector<std::string>(12, "完毕"));
  EXPECT_TRUE(listShown);
  EXPECT_EQ(TargetCount("G_Trade_TradeList"), 20);
  EXPECT_EQ(TargetCount("G_Trade_GoodsList"), 26);
  EXPECT_EQ(TargetCount("G_Customer_CustomerList"), 8);
  EXPECT_EQ(TargetCount("G_Goods_GoodsList"), 13);
  PumpUntil([this] { return window_->Handle() == nullptr; }, std::chrono::seconds(10));
}

// A 3.0 table that refuses the reset's delete ends the run in the error box, with the task
// and what to do next; the task is marked 出错 and the form comes back to try again.
TEST_F(NativeWindowTest, AnErrorShowsTheErrorBoxAndBringsTheFormBack) {
  std::string source = folder_.File("样本23.mdb");
  zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), source);
  SetText(NativeWindow::kEdit8, source);
  zv::SqliteConnection(target_).RunScript(
      "drop table G_API_TradeGoods_His; create view G_API_TradeGoods_His as select 1 as RecID where 0;");
  Press(NativeWindow::kBitBtn3);
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  const ScriptedDialogs::Seen& box = dialogs_.messages[0];
  EXPECT_EQ(box.icon, zv::WindowDialogs::Icon::Error);
  EXPECT_NE(box.text.find("\n出错的任务：清空数据表，删除：G_API_TradeGoods_His"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("\n下一步：错误在3.0数据库一方"), std::string::npos) << box.text;
  EXPECT_NE(box.text.find("\n\n升级报告已保存："), std::string::npos) << box.text;
  EXPECT_EQ(Statuses().at(0), "出错");
  EXPECT_TRUE(IsWindowVisible(Control(NativeWindow::kEdit8)));
  EXPECT_FALSE(IsWindowVisible(Control(NativeWindow::kListView1)));
  EXPECT_TRUE(IsWindowEnabled(Control(NativeWindow::kBitBtn3)));
  EXPECT_NE(window_->Handle(), nullptr);
}

// 检查 runs the same tasks into a database of its own: the 3.0 database stays empty and the
// form comes back with the verdict.
TEST_F(NativeWindowTest, CheckButtonGivesTheVerdictAndTheFormBack) {
  std::string source = folder_.File("样本23.mdb");
  zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), source);
  SetText(NativeWindow::kEdit8, source);
  Press(NativeWindow::kCheckButton);
  ASSERT_FALSE(dialogs_.messages.empty());
  EXPECT_EQ(dialogs_.messages.back().text.rfind("检查完毕！\n检查通过：正式升级可以一次完成。\n检查写入的是临时的内嵌数据库", 0), 0u)
      << dialogs_.messages.back().text;
  EXPECT_EQ(TargetCount("G_Trade_TradeList"), 0);
  EXPECT_NE(window_->Handle(), nullptr);
  EXPECT_TRUE(IsWindowVisible(Control(NativeWindow::kEdit8)));
  EXPECT_TRUE(IsWindowEnabled(Control(NativeWindow::kBitBtn3)));

  // The next start shows the boxes of this one.
  window_.reset();
  NativeWindow next(opener_, zv::AppSettings::Load(), registry_, servers_, pickers_, dialogs_);
  ASSERT_NE(next.Create(SW_SHOWNORMAL, false), nullptr);
  wchar_t text[MAX_PATH] = {};
  GetWindowTextW(GetDlgItem(next.Handle(), NativeWindow::kEdit8), text, MAX_PATH);
  EXPECT_EQ(zv::Narrow(text), source);
  GetWindowTextW(GetDlgItem(next.Handle(), NativeWindow::kEdit1), text, MAX_PATH);
  EXPECT_EQ(zv::Narrow(text), "sqlite:" + target_);
}

// Closing the window while 20,000 orders go by asks whether to stop; 是 stops the orders
// task, keeps every row of the tasks before it, says so, and then closes the window as asked.
TEST_F(NativeWindowTest, ClosingDuringALargeRunIsAskedAndHonoured) {
  std::string source = folder_.File("订单20000.mdb");
  zv::mdbgen::WriteJet4(zv::mdbgen::MakeSynthetic23(20000), source);
  SetText(NativeWindow::kEdit8, source);
  dialogs_.answer = true;
  std::vector<std::string> statuses;
  dialogs_.onMessage = [&](const ScriptedDialogs::Seen&) { statuses = Statuses(); };
  SendMessageW(Control(NativeWindow::kBitBtn3), BM_CLICK, 0, 0);
  PumpUntil([this] { return Statuses().size() == 12 && Statuses()[5] == "升级中"; });
  int goods = TargetCount("G_Goods_GoodsList");
  PostMessageW(window_->Handle(), WM_CLOSE, 0, 0);
  PumpUntil([this] { return !window_->Running(); });
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0].rfind("数据升级正在进行中，要停止吗？", 0), 0u);
  ASSERT_EQ(statuses.size(), 12u);
  for (int row = 0; row < 5; ++row) EXPECT_EQ(statuses[row], "完毕") << row;
  EXPECT_EQ(statuses[5], "已停止");
  for (int row = 6; row < 12; ++row) EXPECT_EQ(statuses[row], "等待") << row;
  EXPECT_GT(goods, 0);
  EXPECT_EQ(TargetCount("G_Goods_GoodsList"), goods);
  EXPECT_LT(TargetCount("G_Trade_TradeList"), 20000);
  ASSERT_FALSE(dialogs_.messages.empty());
  EXPECT_EQ(dialogs_.messages[0].text.rfind("升级已停止：“升级订单资料”未升级完", 0), 0u) << dialogs_.messages[0].text;
  PumpUntil([this] { return window_->Handle() == nullptr; }, std::chrono::seconds(10));
}

// The question whether to stop, asked while the report is written, goes as the end message
// comes, which says why; the answer meant for it stops nothing. A check leaves the form
// open for the upgrade that follows, which closes it as every finished upgrade does.
TEST_F(NativeWindowTest, ClosingWhileTheReportIsWrittenTakesTheQuestionDown) {
  const struct {
    int button;
    bool answer;
    const char* ending;
  } runs[] = {{NativeWindow::kCheckButton, true, "检查完毕！"}, {NativeWindow::kBitBtn3, false, "升级完毕！"}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.ending);
    dialogs_.messages.clear();
    dialogs_.questions.clear();
    std::vector<std::string> statuses;
    dialogs_.onMessage = [&](const ScriptedDialogs::Seen&) { statuses = Statuses(); };
    CloseWhileTheReportIsWritten(run.button, run.answer);
    ASSERT_EQ(dialogs_.questions.size(), 1u);
    EXPECT_EQ(dialogs_.questions[0].rfind("数据升级正在进行中，要停止吗？", 0), 0u);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_FALSE(dialogs_.messages[0].overAQuestion);
    EXPECT_EQ(dialogs_.messages[0].text.rfind(std::string(zv::kNoStopNeeded) + "\n\n" + run.ending, 0), 0u)
        << dialogs_.messages[0].text;
    EXPECT_EQ(statuses, std::vector<std::string>(12, "完毕"));
  }
  EXPECT_EQ(TargetCount("G_Trade_TradeList"), 20);
  PumpUntil([this] { return window_->Handle() == nullptr; }, std::chrono::seconds(10));
}

}  // namespace
