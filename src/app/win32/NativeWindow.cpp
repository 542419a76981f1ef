#include "app/win32/NativeWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/Pickers.h"
#include "app/RegistryDefaults.h"
#include "app/ServerDiscovery.h"
#include "app/win32/WideText.h"
#include "app/win32/WindowDialogs.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/OutcomeTexts.h"

namespace zv {
namespace {

const wchar_t kClassName[] = L"TForm2";
const wchar_t kCaption[] = L"数据升级工具 For Zentrova  2.3（个人版）->3.0（企业版）";
constexpr UINT kWake = WM_APP + 1;  // the run session has events to deliver
constexpr int kClientWidth = 595;
constexpr int kClientHeight = 420;
constexpr UINT kDefaultDpi = 96;

// The dots per inch of the monitor a window is on (Windows 10 and later), else the system's.
UINT WindowDpi(HWND window) {
  using Function = UINT(WINAPI*)(HWND);
  static auto perWindow = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (perWindow) return perWindow(window);
  HDC screen = GetDC(nullptr);
  UINT dpi = static_cast<UINT>(GetDeviceCaps(screen, LOGPIXELSY));
  ReleaseDC(nullptr, screen);
  return dpi;
}

// The window's outer size for a client area, with the frame as drawn at `dpi`.
RECT OuterRect(RECT client, DWORD style, DWORD extended, UINT dpi) {
  using Function = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static auto forDpi = reinterpret_cast<Function>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
  if (forDpi) {
    forDpi(&client, style, FALSE, extended, dpi);
  } else {
    AdjustWindowRectEx(&client, style, FALSE, extended);
  }
  return client;
}

// The server box's drop-down list as wide as its longest name, so that no name is cut; never
// narrower than the box.
void WidenListToLongestName(HWND box) {
  HDC dc = GetDC(box);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (LRESULT i = 0, count = SendMessageW(box, CB_GETCOUNT, 0, 0); i < count; ++i) {
    std::wstring name(static_cast<std::size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)), L'\0');
    SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(name.data()));
    SIZE size{};
    GetTextExtentPoint32W(dc, name.c_str(), static_cast<int>(name.size()), &size);
    widest = std::max(widest, size.cx);
  }
  SelectObject(dc, before);
  ReleaseDC(box, dc);
  // The list's frame and its scroll bar, and a margin on each side of the text.
  LONG frame = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
  SendMessageW(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + frame), 0);
}

}  // namespace

NativeWindow::NativeWindow(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry,
                           ServerDiscovery& discovery, Pickers& pickers, WindowDialogs& dialogs)
    : opener_(opener),
      settings_(std::move(settings)),
      registry_(registry),
      discovery_(discovery),
      pickers_(pickers),
      dialogs_(dialogs) {}

NativeWindow::~NativeWindow() {
  if (window_) DestroyWindow(window_);
  session_.reset();
  if (ImageList1) ImageList_Destroy(ImageList1);
  if (font_) DeleteObject(font_);
  if (bigFont_) DeleteObject(bigFont_);
  if (folderIcon_) DestroyIcon(folderIcon_);
}

HWND NativeWindow::Create(int showCommand, bool quitWhenClosed) {
  quitWhenClosed_ = quitWhenClosed;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  static const ATOM registered = [] {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = Procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's own icon (resource 1, zvupgrade.rc); the system's where a program has none.
    kind.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!kind.hIcon) kind.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = kClassName;
    return RegisterClassExW(&kind);
  }();
  (void)registered;
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, kCaption, kStyle, CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth,
                  kClientHeight, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) return nullptr;
  BuildControls();
  BuildTaskPanel();
  ApplyDpi(WindowDpi(window_));
  // Centred on the monitor the window opens on.
  RECT outer;
  GetWindowRect(window_, &outer);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor);
  const RECT& work = monitor.rcWork;
  int width = outer.right - outer.left, height = outer.bottom - outer.top;
  SetWindowPos(window_, nullptr, work.left + (work.right - work.left - width) / 2,
               work.top + (work.bottom - work.top - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  ShowFace(Face::Form);
  FillRememberedBoxes();
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  Guarded([this] { FillRegistryDefaults(); });
  return window_;
}

bool NativeWindow::Running() const { return session_ && session_->Running(); }

bool NativeWindow::TranslateDialogKeys(HWND window, MSG& message) {
  return window && IsDialogMessageW(window, &message);
}

HWND NativeWindow::Add(const wchar_t* kind, const std::wstring& text, DWORD style, RECT at, int id, Face face,
                       bool big) {
  HWND control = CreateWindowExW(0, kind, text.c_str(), style | WS_CHILD, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  placed_.push_back({control, at, face, big});
  return control;
}

HWND NativeWindow::AddEdit(int id, RECT at, const wchar_t* text, DWORD style) {
  return Add(WC_EDITW, text, style | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, at, id);
}

// A flat button with the open-folder glyph; it takes no focus.
HWND NativeWindow::AddFolderButton(int id, RECT at) {
  HWND button = Add(WC_BUTTONW, folderIcon_ ? L"" : L"…", BS_PUSHBUTTON | BS_FLAT | (folderIcon_ ? BS_ICON : 0), at, id);
  if (folderIcon_) SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folderIcon_));
  return button;
}

// The places are those of the original form, each group's members moved by the group's
// place; a label is as high as a line of its font. The creation order of the boxes is the
// keyboard's order: Edit1, Edit3, Edit4, Edit5, the start button, Edit6, Edit7, Edit8.
void NativeWindow::BuildControls() {
  SHSTOCKICONINFO folder{};
  folder.cbSize = sizeof folder;
  if (SUCCEEDED(SHGetStockIconInfo(SIID_FOLDEROPEN, SHGSI_ICON | SHGSI_SMALLICON, &folder))) folderIcon_ = folder.hIcon;

  Add(WC_BUTTONW, L"升级必读", BS_GROUPBOX, {16, 13, 561, 100});
  AddLabel(L"*为了提升升级效率，该工具最好在数据库服务器上运行，运行前确保3.0版本正确安装。", {32, 35, 529, 16});
  AddLabel(L"*打印模板不能升级，需在3.0版本重新设置！", {32, 60, 529, 16});
  AddLabel(L"*数据升级存在一些不确定因素，升级后请不要删除2.3版本的数据！", {32, 86, 529, 16});
  Add(WC_BUTTONW, L"源数据（2.3版本数据库位置）", BS_GROUPBOX, {16, 119, 561, 56});
  Add(WC_BUTTONW, L"数据库连接", BS_GROUPBOX, {16, 181, 561, 86});
  AddLabel(L"数据库服务器：", {36, 209, 84, 16});
  AddLabel(L"用户名：", {230, 209, 48, 16});
  AddLabel(L"密码：", {388, 209, 36, 16});
  AddLabel(L"3.0版本数据库：", {26, 238, 94, 16});
  AddLabel(Wide(WindowsLoginHint()).c_str(), {230, 238, 330, 16});
  Add(WC_BUTTONW, L"货品图片", BS_GROUPBOX, {16, 271, 561, 85});
  AddLabel(L"2.3版路径：", {30, 297, 66, 16});
  AddLabel(L"2.3个人版安装目录下的pic文件夹", {381, 297, 190, 16});
  AddLabel(L"3.0版路径：", {30, 326, 66, 16});
  AddLabel(L"应用服务器目录下的file文件夹", {381, 326, 190, 16});

  Edit1 = Add(WC_COMBOBOXW, L"", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, {121, 206, 95, 20}, kEdit1);
  Edit3 = AddEdit(kEdit3, {277, 206, 95, 20}, L"sa");
  Edit4 = AddEdit(kEdit4, {423, 206, 95, 20}, L"", ES_PASSWORD);
  SendMessageW(Edit4, EM_SETPASSWORDCHAR, L'*', 0);
  Edit5 = AddEdit(kEdit5, {121, 235, 95, 20}, L"zvra30");
  BitBtn3 = Add(WC_BUTTONW, L"开始升级", BS_PUSHBUTTON | WS_TABSTOP, {246, 369, 125, 40}, kBitBtn3, Face::Both, true);
  CheckButton = Add(WC_BUTTONW, L"检查", BS_PUSHBUTTON | WS_TABSTOP, {383, 369, 90, 40}, kCheckButton, Face::Both, true);
  Edit6 = AddEdit(kEdit6, {96, 295, 253, 20});
  Edit7 = AddEdit(kEdit7, {96, 324, 253, 20});
  Edit8 = AddEdit(kEdit8, {36, 141, 302, 20});
  AddFolderButton(kSpeedButton3, {344, 140, 23, 22});
  AddFolderButton(kSpeedButton1, {352, 294, 23, 22});
  AddFolderButton(kSpeedButton2, {352, 323, 23, 22});
}

// The task list, bar and status line take the place of every settings group during a run,
// down to the start button, so that nothing of the settings shows between them.
void NativeWindow::BuildTaskPanel() {
  ListView1 = Add(WC_LISTVIEWW, L"", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER, {3, 3, 589, 300},
                  kListView1, Face::Progress);
  ListView_SetExtendedListViewStyle(ListView1, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  ListView_SetBkColor(ListView1, RGB(255, 255, 255));
  const wchar_t* headers[] = {L"任务", L"状态", L"耗时"};
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNW definition{};
    definition.mask = LVCF_TEXT | LVCF_SUBITEM;
    definition.pszText = const_cast<wchar_t*>(headers[column]);
    definition.iSubItem = column;
    ListView_InsertColumn(ListView1, column, &definition);
  }
  // The original list's tooltip; the tooltip goes with the window that owns it.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  TTTOOLINFOW hint{};
  hint.cbSize = sizeof hint;
  hint.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  hint.hwnd = window_;
  hint.uId = reinterpret_cast<UINT_PTR>(ListView1);
  hint.lpszText = const_cast<wchar_t*>(L"双击执行采集");
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&hint));
  ProgressBar1 = Add(PROGRESS_CLASSW, L"", 0, {7, 309, 581, 17}, kProgressBar1, Face::Progress);
  // Two lines of the window's width: a long status wraps instead of running off the edge.
  Label8 = Add(L"STATIC", L"...", SS_LEFT | SS_NOPREFIX, {7, 332, 581, 28}, kLabel8, Face::Progress);
}

int NativeWindow::Scaled(int pixels) const { return MulDiv(pixels, static_cast<int>(dpi_), kDefaultDpi); }

void NativeWindow::MakeFonts(UINT dpi) {
  if (font_) DeleteObject(font_);
  if (bigFont_) DeleteObject(bigFont_);
  auto make = [dpi](int pixels) {
    return CreateFontW(-MulDiv(pixels, static_cast<int>(dpi), kDefaultDpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, L"Microsoft YaHei UI");
  };
  font_ = make(12);
  bigFont_ = make(16);
}

// Image 0 of the task list: the green check mark of a finished task.
void NativeWindow::MakeCheckMark(UINT dpi) {
  int size = MulDiv(16, static_cast<int>(dpi), kDefaultDpi);
  auto at = [size](double value) { return static_cast<int>(value * size / 16 + 0.5); };
  if (ImageList1) ImageList_Destroy(ImageList1);
  ImageList1 = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 1, 1);
  HDC screen = GetDC(nullptr);
  HDC drawing = CreateCompatibleDC(screen);
  HBITMAP image = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ previous = SelectObject(drawing, image);
  constexpr COLORREF kClear = RGB(255, 0, 255);
  RECT whole{0, 0, size, size};
  HBRUSH clear = CreateSolidBrush(kClear);
  FillRect(drawing, &whole, clear);
  DeleteObject(clear);
  LOGBRUSH green{BS_SOLID, RGB(0, 160, 0), 0};
  HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_ROUND | PS_JOIN_ROUND, std::max(2, at(2.5)), &green, 0,
                          nullptr);
  HGDIOBJ previousPen = SelectObject(drawing, pen);
  POINT mark[] = {{at(3), at(8.5)}, {at(6.5), at(12)}, {at(13), at(4)}};
  Polyline(drawing, mark, 3);
  SelectObject(drawing, previousPen);
  DeleteObject(pen);
  SelectObject(drawing, previous);
  ImageList_AddMasked(ImageList1, image, kClear);
  DeleteObject(image);
  DeleteDC(drawing);
  ReleaseDC(nullptr, screen);
  ListView_SetImageList(ListView1, ImageList1, LVSIL_SMALL);
}

// Every place, size and font follows the monitor's scale, so that the window is as sharp and
// as large to the eye at 150 % as at 100 %.
void NativeWindow::ApplyDpi(UINT dpi) {
  dpi_ = dpi;
  MakeFonts(dpi);
  MakeCheckMark(dpi);
  for (const Placed& control : placed_) {
    SetWindowPos(control.handle, nullptr, Scaled(control.at.left), Scaled(control.at.top), Scaled(control.at.right),
                 Scaled(control.at.bottom), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.big ? bigFont_ : font_), TRUE);
  }
  SendMessageW(Edit1, CB_SETMINVISIBLE, 20, 0);
  int column = 0;
  for (int width : {220, 120, 120}) ListView_SetColumnWidth(ListView1, column++, Scaled(width));
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  RECT outer = OuterRect({0, 0, Scaled(kClientWidth), Scaled(kClientHeight)}, kStyle, WS_EX_CONTROLPARENT, dpi);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void NativeWindow::ShowFace(Face face) {
  for (const Placed& control : placed_) {
    ShowWindow(control.handle, control.face == face || control.face == Face::Both ? SW_SHOW : SW_HIDE);
  }
}

LRESULT CALLBACK NativeWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    self->window_ = nullptr;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  return self->Handle(message, wParam, lParam);
}

LRESULT NativeWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      Guarded([&] { OnCommand(LOWORD(wParam), HIWORD(wParam)); });
      return 0;
    case kWake:
      DeliverRunEvents();
      return 0;
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // During a run the window stays: the user is asked whether to stop the run instead.
      if (Running()) {
        Guarded([this] { AskToStop(); });
      } else {
        DestroyWindow(window_);
      }
      return 0;
    case WM_DESTROY:
      session_.reset();
      if (quitWhenClosed_) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void NativeWindow::OnCommand(int id, int code) {
  switch (id) {
    case kSpeedButton3: return PickSourceFile();
    case kSpeedButton1: return PickFolder(Edit6);
    case kSpeedButton2: return PickFolder(Edit7);
    case kBitBtn3: return StartRun(RunKind::Upgrade);
    case kCheckButton: return StartRun(RunKind::Check);
    case kEdit1:
      if (code == CBN_DROPDOWN) RebuildServerList();
      return;
    case kEdit6:
    case kEdit7:
      if (code == EN_CHANGE) KeepFolders();
      return;
    default:
      return;
  }
}

template <class Handler>
void NativeWindow::Guarded(Handler handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

std::string NativeWindow::Text(HWND control) const {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void NativeWindow::SetText(HWND control, std::string_view text) { SetWindowTextW(control, Wide(text).c_str()); }

void NativeWindow::FillRegistryDefaults() {
  if (std::optional<std::string> file = registry_.TakeSourceFile(); file && GetWindowTextLengthW(Edit8) == 0) {
    SetText(Edit8, *file);
    OfferPictureFolder();
  }
}

// The list is rebuilt each time it drops down; the text typed in the box stays.
void NativeWindow::RebuildServerList() {
  std::wstring typed = Wide(Text(Edit1));
  SendMessageW(Edit1, CB_RESETCONTENT, 0, 0);
  auto add = [this](const std::wstring& name) {
    SendMessageW(Edit1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  };
  for (const wchar_t* local : {L"127.0.0.1", L".", L"(local)"}) add(local);
  try {
    discovery_.Find([&](const std::string& name) {
      if (name != "(local)") add(Wide(name));
    });
  } catch (...) {
    // Finding servers is a convenience: whatever fails, the list keeps what it has.
  }
  SetWindowTextW(Edit1, typed.c_str());
  WidenListToLongestName(Edit1);
}

// The folder of the 2.3 file named in its box, when that folder exists.
std::string NativeWindow::SourceFolder() const {
  std::filesystem::path folder = PathFromUtf8(Text(Edit8)).parent_path();
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error) ? Utf8FromPath(folder) : std::string();
}

// The 2.3 installation keeps its pictures in "pic" beside db23.mdb.
void NativeWindow::OfferPictureFolder() {
  std::string folder = SourceFolder();
  if (folder.empty() || GetWindowTextLengthW(Edit6) > 0) return;
  std::error_code error;
  std::filesystem::path pictures = PathFromUtf8(folder) / "pic";
  if (!std::filesystem::is_directory(pictures, error)) return;
  SetText(Edit6, Utf8FromPath(pictures.make_preferred()) + "\\");
}

void NativeWindow::PickSourceFile() {
  std::optional<std::string> file = pickers_.PickSourceFile();
  if (!file) return;
  std::error_code error;
  if (!std::filesystem::is_regular_file(PathFromUtf8(*file), error)) {
    ShowMessage("您要导入的数据不存在！");
    return;
  }
  SetText(Edit8, *file);
  OfferPictureFolder();
}

void NativeWindow::PickFolder(HWND edit) {
  if (std::optional<std::string> folder = pickers_.PickFolder(SourceFolder())) SetText(edit, *folder + "\\");
}

std::string NativeWindow::From() const { return Text(Edit6); }

std::string NativeWindow::To() const { return Text(Edit7); }

// The boxes as they were at the last start; the defaults where nothing was remembered.
void NativeWindow::FillRememberedBoxes() {
  const AppSettings::Boxes& boxes = settings_.boxes;
  for (auto [box, text] : {std::pair{Edit1, &boxes.server}, std::pair{Edit3, &boxes.login},
                           std::pair{Edit5, &boxes.database}, std::pair{Edit8, &boxes.sourceFile},
                           std::pair{Edit6, &boxes.picturesFrom}, std::pair{Edit7, &boxes.picturesTo}}) {
    if (!text->empty()) SetText(box, *text);
  }
  KeepFolders();
}

// A settings file that cannot be written costs the next start its boxes, not this run.
void NativeWindow::RememberBoxes() const {
  UpgradeSettings shown = ReadSettings();
  try {
    AppSettings::RememberBoxes(
        {shown.server, shown.login, shown.database, shown.sourceFile, shown.picturesFrom, shown.picturesTo});
  } catch (const std::exception&) {
  }
}

UpgradeSettings NativeWindow::ReadSettings() const {
  return {
      .server = Text(Edit1),
      .login = Text(Edit3),
      .password = Text(Edit4),
      .database = Text(Edit5),
      .sourceFile = Text(Edit8),
      .picturesFrom = From(),
      .picturesTo = To(),
      .sourceDbPassword = settings_.sourceDbPassword,
  };
}

void NativeWindow::StartRun(RunKind kind) {
  if (Running()) return;
  RememberBoxes();
  session_.reset();  // the last run's, ended
  ListView_DeleteAllItems(ListView1);
  SetProgress(0, 0);
  SetText(Label8, "...");
  stopAsked_ = false;
  closeWhenEnded_ = false;
  endText_.clear();
  endDetail_.clear();
  EnableWindow(BitBtn3, FALSE);
  EnableWindow(CheckButton, FALSE);
  KeepFolders();
  HWND window = window_;
  session_ = std::make_unique<RunSession>(
      *this, opener_, [window] { PostMessageW(window, kWake, 0, 0); },
      [this](const RunOutcome& outcome) { RunEnded(outcome); });
  session_->Start(kind, ReadSettings(), &liveFolders_);
}

// A box of the run delivers the events behind it from its own message loop: the session goes
// (letting go of the 3.0 database) only once the outermost delivery is over.
void NativeWindow::DeliverRunEvents() {
  if (!session_) return;
  ++delivering_;
  Guarded([this] { session_->DeliverEvents(); });
  if (--delivering_ == 0 && session_ && !session_->Running()) session_.reset();
}

// The end of a run: an error with the task it stopped in, what to do next and the report's
// path; the end message, with a check's verdict. An upgrade that went through, or was
// stopped on closing, ends the program as its message said; every other end brings the
// form back with its boxes as they were.
void NativeWindow::RunEnded(const RunOutcome& outcome) {
  std::string noStopNeeded = TakeDownStopQuestion();
  switch (outcome.ending) {
    case RunOutcome::Ending::NotStarted:
      if (!outcome.error.empty()) {
        ShowError(noStopNeeded + outcome.error);
      } else if (!noStopNeeded.empty()) {
        dialogs_.Message(window_, WindowDialogs::Icon::None, kNoStopNeeded, {});
      }
      return ShowSettingsAgain();
    case RunOutcome::Ending::Failed:
      dialogs_.Message(window_, WindowDialogs::Icon::Error, noStopNeeded + FailureBoxText(outcome), {});
      return ShowSettingsAgain();
    case RunOutcome::Ending::Stopped:
    case RunOutcome::Ending::Done:
      break;
  }
  if (outcome.kind == RunKind::Check && outcome.ending == RunOutcome::Ending::Done) endText_ = CheckEndText(outcome);
  dialogs_.Message(window_, WindowDialogs::Icon::None, noStopNeeded + endText_, endDetail_);
  if (closeWhenEnded_ && outcome.kind == RunKind::Upgrade) {
    PostMessageW(window_, WM_CLOSE, 0, 0);
    return;
  }
  ShowSettingsAgain();
}

void NativeWindow::ShowSettingsAgain() {
  taskListShown_ = false;
  ShowFace(Face::Form);
  EnableWindow(BitBtn3, TRUE);
  EnableWindow(CheckButton, TRUE);
}

// The run waits at its next record while the question stands open, and that time is not
// counted into its task.
void NativeWindow::AskToStop() {
  if (stopAsked_ || stopQuestionOpen_) return;
  session_->PauseForQuestion(true);
  stopQuestionOpen_ = true;
  bool stop = AskYesNo("数据升级正在进行中，要停止吗？\n停止后，已升级的数据会保留，当前任务及之后的任务不再升级。");
  stopQuestionOpen_ = false;
  if (session_) session_->PauseForQuestion(false);
  if (stop && session_) {
    stopAsked_ = true;
    session_->RequestStop();
  }
}

// A question whether to stop, still open when the run ends, has nothing left to stop: it
// goes, and the run's last box says why before what it says of the end.
std::string NativeWindow::TakeDownStopQuestion() {
  if (!stopQuestionOpen_) return {};
  dialogs_.TakeDownQuestion(window_);
  stopQuestionOpen_ = false;
  return std::string(kNoStopNeeded) + "\n\n";
}

bool NativeWindow::AskYesNo(const std::string& question) { return dialogs_.YesNo(window_, question); }

// 否 keeps the file chosen: the user may know why the copy is newer.
SourceChoice NativeWindow::ChooseSourceCopy(std::string_view situation) {
  return AskYesNo(std::string(situation) + kWhichSourceCopy) ? SourceChoice::NewerCopy : SourceChoice::Chosen;
}

bool NativeWindow::ConfirmEmptying(std::string_view situation) {
  return AskYesNo(std::string(situation) + "\n\n要清空3.0版本数据库并开始升级吗？");
}

// The window's 密码 box is the SQL Server's, so the box for the 2.3 file's password says
// whose password it wants.
std::optional<std::string> NativeWindow::AskSourcePassword(int attempt) {
  std::string prompt = std::string(attempt > 1 ? "输入的密码不对，请再输入一次。\n"
                                               : "2.3数据文件设有数据库密码，设置中的密码打不开它。\n") +
                       "请输入2.3数据文件自己的密码（不是“数据库连接”中的SQL Server密码）：";
  return dialogs_.Password(window_, prompt);
}

// Kept for the rest of this session; written to the settings only when the user agrees.
void NativeWindow::SourcePasswordAccepted(const std::string& password) {
  settings_.sourceDbPassword = password;
  if (!AskYesNo("2.3数据文件的密码正确。\n要把它记在设置中，以后不再询问吗？")) return;
  try {
    AppSettings::RememberSourceDbPassword(password);
  } catch (const std::exception& error) {
    dialogs_.Message(window_, WindowDialogs::Icon::Warning,
                     std::string("密码没能记在设置中，下次还会询问：") + error.what(), {});
  }
}

std::string NativeWindow::HowToGiveSourcePassword() const {
  return "下一步：再点“开始升级”，在询问时输入2.3数据文件自己的密码；不知道密码时，请问为您安装2.3版本的人。";
}

// A run's end message waits for the run's end, which may add to it.
void NativeWindow::ShowMessage(std::string_view text, std::string_view detail) {
  if (Running() && taskListShown_) {
    endText_ = text;
    endDetail_ = detail;
    return;
  }
  dialogs_.Message(window_, WindowDialogs::Icon::None, std::string(text), std::string(detail));
}

void NativeWindow::ShowError(const std::string& message) {
  dialogs_.Message(window_, WindowDialogs::Icon::Error, WithFullStop(message), {});
}

void NativeWindow::ShowStatus(std::string_view text) { SetText(Label8, text); }

void NativeWindow::SetProgress(int position, int maximum) {
  // A bar with nothing to count stays empty.
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, std::max(maximum, 1));
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void NativeWindow::StepProgress() { AdvanceProgress(1); }

void NativeWindow::AdvanceProgress(int steps) {
  auto position = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETPOS, 0, 0));
  auto maximum = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETRANGE, FALSE, 0));
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(std::min(position + steps, maximum)), 0);
}

void NativeWindow::ShowTaskPanel() {
  taskListShown_ = true;
  ShowFace(Face::Progress);
  EnableWindow(BitBtn3, FALSE);
  EnableWindow(CheckButton, FALSE);
}

void NativeWindow::AddTask(std::string_view caption) {
  std::wstring text = Wide(caption);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = ListView_GetItemCount(ListView1);
  item.iImage = I_IMAGENONE;
  item.pszText = text.data();
  int row = ListView_InsertItem(ListView1, &item);
  SetTaskStatus(row, "等待");
  SetTaskElapsed(row, "0");
}

void NativeWindow::SetTaskStatus(int row, std::string_view status) {
  std::wstring text = Wide(status);
  ListView_SetItemText(ListView1, row, 1, text.data());
}

void NativeWindow::SetTaskElapsed(int row, std::string_view elapsed) {
  std::wstring text = Wide(elapsed);
  ListView_SetItemText(ListView1, row, 2, text.data());
}

void NativeWindow::MarkTaskDone(int row) {
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = 0;
  ListView_SetItem(ListView1, &item);
  ListView_SetItemState(ListView1, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(ListView1, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(ListView1, row, FALSE);
}

// After "升级完毕！" (or a stop) the window closes once the run has ended. A check keeps it.
void NativeWindow::CloseView() { closeWhenEnded_ = true; }

}  // namespace zv
