/*
 * Opens the real dialogs of SystemDialogs and measures them while they stand on the screen. A
 * modal dialog blocks its caller, so LookWhileShown first starts a timer; the dialog's own message
 * loop fires it, and the callback finds the dialog, runs the test's checks and presses OK. The
 * checks find the controls through PartsOf and compare window rectangles with the owner's and with
 * the work area. The last test starts this program again as a child process to repeat the
 * long-detail test at another scale.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/win32/WideText.h"
#include "app/win32/WindowDialogs.h"
#include "app/win32/WindowScale.h"

namespace {

// Joined to kReportFile by a backslash, this is the path that the test expects to find as one
// unbroken line of the main text.
const std::string kReportFolder = "C:\\Users\\店主\\Documents\\网店数据\\2.3版本的数据文件和升级以后留下的报告";
const std::string kReportFile = "升级报告-2026-01-02-030405.txt";

// An end message with its report's path, and a detail of 300 lines, one wider than any screen.
std::string EndMessage() {
  return "升级完毕！\n\n需要留意：\n  3.0中没有的名字：18 个，引用处写为 0（见报告“三”）。\n\n升级报告已保存：" +
         kReportFolder + "\\" + kReportFile;
}

// The row of W follows the last line break and ends without one, so the detail has lines + 1
// lines: 301 for 300.
std::string LongDetail(int lines) {
  std::string detail;
  for (int line = 1; line <= lines; ++line) {
    detail += "第 " + std::to_string(line) + " 行：kx_Goods 货品编号 G" + std::to_string(line) + "\n";
  }
  return detail + std::string(400, 'W');
}

// Runs `look` on the box `show` opens once it stands over `owner`, from inside the box's own
// message loop, then closes it with 确定.
std::function<void(HWND)>* looking = nullptr;
// The timer callback takes no argument of the test's own, so the owner and the checks reach it
// through these two globals. LookWhileShown sets both before it starts the timer.
HWND lookedOver = nullptr;

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  // #32770 is the window class of system dialogs. A dialog that is not yet visible is passed over,
  // so its layout is not measured before it is shown.
  if (GetWindow(window, GW_OWNER) != lookedOver || std::wstring(kind) != L"#32770" || !IsWindowVisible(window)) {
    return TRUE;
  }
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

// While there is no dialog the timer is left running and the next tick tries again. Once it is
// found the timer is stopped before the checks run, so that they run only once. OK is posted, not
// sent, so the dialog handles it in its own loop after this callback has returned.
void CALLBACK LookAtTheBox(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND box = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&box));
  if (!box) return;
  KillTimer(nullptr, timer);
  (*looking)(box);
  PostMessageW(box, WM_COMMAND, IDOK, 0);
}

// show must block until its dialog is closed, because looking points to the parameter look, which
// lives only as long as this call.
void LookWhileShown(HWND owner, const std::function<void()>& show, std::function<void(HWND)> look) {
  looking = &look;
  lookedOver = owner;
  // Without a window the id passed here is ignored. Windows chooses one and hands it to the
  // callback, which stops the timer by it.
  SetTimer(nullptr, 0, 20, LookAtTheBox);
  show();
  looking = nullptr;
}

void ShowAndLook(HWND owner, const std::string& text, const std::string& detail, std::function<void(HWND)> look) {
  LookWhileShown(
      owner, [&] { zv::SystemDialogs().Message(owner, zv::WindowDialogs::Icon::None, text, detail); }, std::move(look));
}

std::wstring TextOf(HWND control) {
  // The extra character is room for the terminating zero that GetWindowTextW writes. The second
  // resize cuts the string to the number of characters really copied.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The box's controls by what they are: the 显示详情 button, the main text, the detail area.
struct BoxParts {
  HWND toggle = nullptr, text = nullptr, detail = nullptr;
};

// The button is known by either of its captions, so it is found in both states. Of the two edit
// controls, the one with a horizontal scroll bar is the detail. Returning TRUE continues to the
// remaining controls.
BOOL CALLBACK FindPart(HWND control, LPARAM found) {
  auto* parts = reinterpret_cast<BoxParts*>(found);
  wchar_t kind[16] = {};
  GetClassNameW(control, kind, 16);
  auto style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  std::wstring text = TextOf(control);
  if (std::wstring(kind) == L"Button" && (text == L"显示详情" || text == L"隐藏详情")) parts->toggle = control;
  if (std::wstring(kind) == L"Edit") ((style & WS_HSCROLL) ? parts->detail : parts->text) = control;
  return TRUE;
}

BoxParts PartsOf(HWND box) {
  BoxParts parts;
  // Hidden children are enumerated too, so the detail is found before it is opened.
  EnumChildWindows(box, FindPart, reinterpret_cast<LPARAM>(&parts));
  return parts;
}

RECT RectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

// The button's text fits inside it with room to spare on each side.
bool LabelFits(HWND button) {
  std::wstring label = TextOf(button);
  HDC dc = GetDC(button);
  // A fresh device context has the default font, so the button's own must be selected to measure
  // the label as it is drawn. The old font is put back before the context is released.
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(button, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, label.c_str(), static_cast<int>(label.size()), &size);
  SelectObject(dc, before);
  ReleaseDC(button, dc);
  RECT client{};
  GetClientRect(button, &client);
  // A client rectangle starts at 0, so right and bottom are its width and height. The 8 pixels are
  // 4 on each side of a centred label.
  return size.cx + 8 <= client.right && size.cy <= client.bottom;
}

// Returns the lines as the control displays them, so a wrapped line comes back in pieces. Finding
// a whole path among them shows that it was not wrapped.
std::vector<std::wstring> EditLines(HWND edit) {
  std::vector<std::wstring> lines;
  for (LRESULT i = 0, count = SendMessageW(edit, EM_GETLINECOUNT, 0, 0); i < count; ++i) {
    std::wstring line(1024, L'\0');
    // EM_GETLINE reads the buffer's size from its first character. It writes no terminating zero,
    // so the returned count sets the length.
    line[0] = static_cast<wchar_t>(line.size());
    line.resize(static_cast<std::size_t>(SendMessageW(edit, EM_GETLINE, i, reinterpret_cast<LPARAM>(line.data()))));
    lines.push_back(line);
  }
  return lines;
}

// A 24-bit picture of the window as drawn, for the documentation.
void SavePicture(HWND window, const std::string& path) {
  RECT rect = RectOf(window);
  int width = rect.right - rect.left, height = rect.bottom - rect.top;
  // The window context covers the title bar and frame as well, with its origin at the window's
  // corner, which matches the size from GetWindowRect.
  HDC screen = GetWindowDC(window);
  HDC copy = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ before = SelectObject(copy, picture);
  BitBlt(copy, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  // GetDIBits needs a bitmap that is not selected into a device context.
  SelectObject(copy, before);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  // Bitmap rows are padded to a multiple of four bytes: 101 pixels take 303 bytes and are stored
  // in 304. GetDIBits fills in the same layout, and the positive height means rows from the bottom
  // up, as the file format expects.
  std::vector<char> pixels(static_cast<std::size_t>((width * 3 + 3) / 4 * 4 * height));
  GetDIBits(copy, picture, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  // The pixels follow both headers directly, at 14 + 40 = 54 bytes, since 24-bit pictures have no
  // colour table.
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(&file), sizeof file);
  out.write(reinterpret_cast<const char*>(&header), sizeof header);
  out.write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
  DeleteObject(picture);
  DeleteDC(copy);
  ReleaseDC(window, screen);
}

// A window as large as the upgrade window at this scale, centred in the work area.
class OwnerWindow {
 public:
  OwnerWindow() {
    // The window starts without a size because its scale can only be asked of an existing window.
    // The outer size is then worked out from the scaled client area. STATIC is a built-in class,
    // so none has to be registered.
    window_ = CreateWindowExW(0, L"STATIC", L"数据升级", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 0, 0,
                              0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    UINT dpi = zv::WindowDpi(window_);
    RECT outer = zv::OuterRect({0, 0, zv::Scaled(595, dpi), zv::Scaled(420, dpi)},
                               WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0, dpi);
    SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top, SWP_NOZORDER);
    RECT work = zv::WorkArea(window_);
    zv::CentreInside(window_, work, work);
  }
  ~OwnerWindow() { DestroyWindow(window_); }
  HWND Handle() const { return window_; }

 private:
  HWND window_;
};

}  // namespace

// The box with a long detail, at the scale of this process (and at 200 % through the test
// below): with the detail shown or not it lies inside the monitor's work area, centred on its
// window where it fits; the detail is in an area of fixed height that scrolls both ways and
// wraps no line; 显示详情 and 隐藏详情 fit their button; the report's path stands whole on a
// line of its own.
TEST(MessageDialog, ALongDetailStaysOnTheScreen) {
  OwnerWindow owner;
  UINT dpi = zv::WindowDpi(owner.Handle());
  // The 200 % test sets this variable for its child process. Without the check the child could
  // pass at the ordinary scale and prove nothing.
  if (const char* expected = std::getenv("ZV_EXPECTED_DPI")) {
    ASSERT_EQ(dpi, static_cast<UINT>(std::atoi(expected)));
  }
  RECT work = zv::WorkArea(owner.Handle());
  RECT ownerRect = RectOf(owner.Handle());
  // A one-line detail supplies the reference height; the long detail must get exactly the same.
  int shortDetailHeight = 0;
  ShowAndLook(owner.Handle(), "升级完毕！", "kx_Goods.Name", [&](HWND box) {
    BoxParts parts = PartsOf(box);
    SendMessageW(parts.toggle, BM_CLICK, 0, 0);
    shortDetailHeight = RectOf(parts.detail).bottom - RectOf(parts.detail).top;
  });
  bool looked = false;
  ShowAndLook(owner.Handle(), EndMessage(), LongDetail(300), [&](HWND box) {
    looked = true;
    BoxParts parts = PartsOf(box);
    // A failed ASSERT leaves only this lambda, so the dialog is still closed afterwards.
    ASSERT_TRUE(parts.toggle && parts.text && parts.detail);
    RECT collapsed = RectOf(box);
    EXPECT_TRUE(Inside(collapsed, work));
    // If the owner itself reaches outside the work area, the box may have to move off its centre
    // to stay inside.
    if (Inside(ownerRect, work)) {
      // The sum of two edges is twice the centre, so a difference of 2 allows one pixel and avoids
      // halves: edges 100 and 401 give 501, against 500 for 50 and 450.
      EXPECT_LE(std::abs((collapsed.left + collapsed.right) - (ownerRect.left + ownerRect.right)), 2);
      EXPECT_LE(std::abs((collapsed.top + collapsed.bottom) - (ownerRect.top + ownerRect.bottom)), 2);
    }
    EXPECT_FALSE(IsWindowVisible(parts.detail));
    EXPECT_EQ(TextOf(parts.toggle), L"显示详情");
    EXPECT_TRUE(LabelFits(parts.toggle));
    std::vector<std::wstring> lines = EditLines(parts.text);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"升级报告已保存："), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), zv::Wide(kReportFolder + "\\" + kReportFile)), lines.end());

    SendMessageW(parts.toggle, BM_CLICK, 0, 0);
    RECT expanded = RectOf(box);
    EXPECT_TRUE(Inside(expanded, work));
    EXPECT_TRUE(IsWindowVisible(parts.detail));
    EXPECT_EQ(TextOf(parts.toggle), L"隐藏详情");
    EXPECT_TRUE(LabelFits(parts.toggle));
    EXPECT_EQ(RectOf(parts.detail).bottom - RectOf(parts.detail).top, shortDetailHeight);
    EXPECT_LE(shortDetailHeight, zv::Scaled(200, dpi));
    auto style = static_cast<DWORD>(GetWindowLongW(parts.detail, GWL_STYLE));
    // Without ES_AUTOHSCROLL a multi-line edit control would wrap its text at the border.
    EXPECT_EQ(style & (WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL), DWORD(WS_VSCROLL | WS_HSCROLL | ES_AUTOHSCROLL));
    EXPECT_EQ(SendMessageW(parts.detail, EM_GETLINECOUNT, 0, 0), 301);  // no line wrapped
    if (const char* folder = std::getenv("ZV_SCREENSHOTS")) {
      // The picture is copied from the screen, so the frame and all controls are painted at once
      // first. The file name carries the scale in percent: 192 dots per inch gives 200.
      RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
      SavePicture(box, std::string(folder) + "/message-box-" + std::to_string(dpi * 100 / 96) + ".bmp");
    }
  });
  // The checks run inside the callback, so without this a dialog that was never found would pass
  // unnoticed.
  EXPECT_TRUE(looked);
}

// The 2.3 password's box and the 是/否 question stand centred on the window that asks,
// wherever that window is.
class CentredDialog : public testing::TestWithParam<bool> {};

TEST_P(CentredDialog, StandsCentredOnItsWindow) {
  OwnerWindow owner;
  RECT work = zv::WorkArea(owner.Handle());
  // Near the corner of the work area, a box centred on the screen instead of on its owner would
  // fail the test. SWP_NOSIZE makes the two zeros count for nothing.
  SetWindowPos(owner.Handle(), nullptr, work.left + 10, work.top + 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  RECT ownerRect = RectOf(owner.Handle());
  bool looked = false;
  LookWhileShown(
      owner.Handle(),
      [&] {
        if (GetParam()) {
          zv::SystemDialogs().Password(owner.Handle(), "请输入2.3数据文件自己的密码：");
        } else {
          zv::SystemDialogs().YesNo(owner.Handle(), "要清空3.0版本数据库并开始升级吗？");
        }
      },
      [&](HWND box) {
        looked = true;
        RECT shown = RectOf(box);
        EXPECT_TRUE(Inside(shown, work));
        EXPECT_LE(std::abs((shown.left + shown.right) - (ownerRect.left + ownerRect.right)), 2);
        EXPECT_LE(std::abs((shown.top + shown.bottom) - (ownerRect.top + ownerRect.bottom)), 2);
      });
  EXPECT_TRUE(looked);
}

INSTANTIATE_TEST_SUITE_P(Boxes, CentredDialog, testing::Bool(),
                         [](const auto& info) { return info.param ? "Password" : "Question"; });

// The same at 200 %: the prefix's scale set to 192 dots per inch for a process of its own,
// then set back.
TEST(MessageDialog, ALongDetailStaysOnTheScreenAt200Percent) {
  const wchar_t kDesktop[] = L"Control Panel\\Desktop";
  DWORD before = 0, bytes = sizeof before;
  // Whether the value existed is remembered along with the value, so that at the end it is either
  // written back or deleted.
  bool had = RegGetValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &before, &bytes) ==
             ERROR_SUCCESS;
  DWORD doubled = 192;
  ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", REG_DWORD, &doubled, sizeof doubled),
            ERROR_SUCCESS);
  wchar_t program[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  // The filter has no wildcard, so the child runs only the test of exactly this name and does not
  // start this one again.
  std::wstring command = L"\"" + std::wstring(program) + L"\" --gtest_filter=MessageDialog.ALongDetailStaysOnTheScreen";
  // The child gets a copy of this environment, so the variable must be set before it starts; it is
  // removed again afterwards.
  SetEnvironmentVariableW(L"ZV_EXPECTED_DPI", L"192");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // its output in this test's
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessW may write to the command line, hence the modifiable buffer. TRUE lets the child
  // inherit the output handles set above.
  BOOL started = CreateProcessW(program, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                                &process);
  DWORD exitCode = 1;
  if (started) {
    // After two minutes the wait ends. A child still running then reports STILL_ACTIVE (259),
    // which is not 0 and fails the test.
    WaitForSingleObject(process.hProcess, 120000);
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  SetEnvironmentVariableW(L"ZV_EXPECTED_DPI", nullptr);
  if (had) {
    RegSetKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", REG_DWORD, &before, sizeof before);
  } else {
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels");
  }
  // This comes after the registry is restored, because a failed ASSERT returns at once and would
  // leave the doubled scale in place.
  ASSERT_TRUE(started);
  EXPECT_EQ(exitCode, 0u);
}
