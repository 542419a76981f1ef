#include "app/terminal/TerminalView.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zv;

namespace {

// Columns a line takes on a terminal: two for each Chinese character, one for ASCII.
int Columns(const std::string& line) {
  int columns = 0;
  for (unsigned char byte : line) {
    if ((byte & 0xC0) != 0x80) columns += byte < 0x80 ? 1 : 2;
  }
  return columns;
}

struct FitCase {
  int columns;
  std::string line;
};

}  // namespace

// The line leaves the last column free, so that no terminal wraps it into a new line per redraw.
TEST(TerminalView, TheStatusLineFitsTheTerminal) {
  const std::vector<FitCase> cases = {
      {120, "  升级：kx_Goods [###############               ] 6/12"},
      {50, "  升级：kx_Goods [############             ] 6/12"},
      {42, "  升级：kx_Goods [########         ] 6/12"},
      {30, "  升级：kx_Goods [##   ] 6/12"},  // the narrowest bar
      {29, "  升级：kx_Goods 6/12"},  // no room for a bar
      {16, "  升级：kx 6/12"},  // the status cut
      {13, "  升级 6/12"},  // a Chinese character is not cut in half
      {5, "   6/12"},
  };
  for (const FitCase& c : cases) {
    std::string line = FitStatusLine("升级：kx_Goods", 6, 12, c.columns);
    EXPECT_EQ(line, c.line) << c.columns;
    if (c.columns > 10) {  // narrower, the count alone is wider than the terminal
      EXPECT_LT(Columns(line), c.columns) << c.columns;
    }
  }
}

// A new status shows with its own table's count, never with the count of the table before.
TEST(TerminalView, ANewTableShowsItsOwnCount) {
  std::ostringstream out, err;
  TerminalView view(out, err, 80, false);
  view.ShowTaskPanel();
  view.ShowStatus("升级：kx_Shop");
  view.SetProgress(0, 6);
  for (int i = 0; i < 6; ++i) view.StepProgress();
  view.ShowStatus("升级：kx_Goods");
  view.SetProgress(0, 13);
  std::string shown = out.str();
  EXPECT_EQ(shown.find("kx_Goods [" ), shown.rfind("kx_Goods ["));  // drawn once
  EXPECT_NE(shown.find("升级：kx_Goods [                              ] 0/13"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("kx_Goods [##############################] 6/6"), std::string::npos) << shown;
  EXPECT_EQ(err.str(), "");
}

// Before the task list shows, a message says why the run could not start: standard error.
TEST(TerminalView, MessagesBeforeTheTaskListAreErrors) {
  std::ostringstream out, err;
  TerminalView view(out, err, 0, false);
  view.ShowMessage("3.0版本数据库连接失败！", "找不到");
  view.ShowTaskPanel();
  view.ShowMessage("升级完毕！");
  EXPECT_EQ(err.str(), "3.0版本数据库连接失败！\n  找不到\n");
  EXPECT_EQ(out.str(), "升级完毕！\n");
}
