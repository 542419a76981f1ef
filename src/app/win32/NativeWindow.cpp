/*
 * Draws the upgrade window with plain Win32 controls and passes what the user does to form_, which
 * decides and calls back to show the result. Add creates the child controls and records each one's
 * place at 100 % scale, face and font size in placed_; ApplyDpi and ShowFace walk that list to
 * size the controls and to swap the settings for the task list. Create has to run before the
 * methods that show or read something, as they need the controls. News of a run arrives as a
 * posted kWake message, which Handle turns into form_.DeliverEvents on the window's own thread.
 */
#include "app/win32/NativeWindow.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "app/FormTexts.h"
#include "app/win32/WideText.h"
#include "app/win32/WindowDialogs.h"
#include "app/win32/WindowScale.h"
#include "upgrade/OutcomeTexts.h"

namespace zv {
namespace {

const wchar_t kClassName[] = L"TForm2";
// Numbers from WM_APP up are free for a program's own messages, clear of those of the system and
// the standard controls.
constexpr UINT kWake = WM_APP + 1;  // the run session has events to deliver
constexpr UINT_PTR kTickTimer = 1;  // about once a second during a run
// The client area at 100 % scale; the places handed to Add are measured in it.
constexpr int kClientWidth = 595;
constexpr int kClientHeight = 420;

// The server box's drop-down list as wide as its longest name, so that no name is cut; never
// narrower than the box.
void WidenListToLongestName(HWND box) {
  HDC dc = GetDC(box);
  // Text is measured in the font selected into the device context, so the box's own font goes in.
  // The previous one is put back before the context is released.
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(box, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (LRESULT i = 0, count = SendMessageW(box, CB_GETCOUNT, 0, 0); i < count; ++i) {
    // The length leaves out the ending null that CB_GETLBTEXT writes; it lands on the string's own
    // terminator.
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
  // Windows takes the larger of this and the box's own width, so an empty list, with widest at 0,
  // still opens as wide as the box.
  SendMessageW(box, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(widest + frame), 0);
}

}  // namespace

// Makes no window yet. form_ receives this object as its face while there are no controls; they
// come with Create.
NativeWindow::NativeWindow(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry,
                           ServerDiscovery& discovery, Pickers& pickers, WindowDialogs& dialogs)
    : dialogs_(dialogs), form_(*this, opener, std::move(settings), registry, discovery, pickers) {}

NativeWindow::~NativeWindow() {
  // The window goes first, because its controls still use the fonts and the icon freed below. When
  // it was closed before, WM_NCDESTROY has set window_ to null and there is nothing to destroy.
  if (window_) DestroyWindow(window_);
  if (ImageList1) ImageList_Destroy(ImageList1);
  if (font_) DeleteObject(font_);
  if (bigFont_) DeleteObject(bigFont_);
  if (folderIcon_) DestroyIcon(folderIcon_);
}

HWND NativeWindow::Create(int showCommand, bool quitWhenClosed) {
  // Stored before the window exists, for WM_DESTROY to read.
  quitWhenClosed_ = quitWhenClosed;
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // A static initializer runs once in a process, so a second window reuses the class instead of
  // registering its name again, which would fail.
  static const ATOM registered = [] {
    WNDCLASSEXW kind{};
    kind.cbSize = sizeof kind;
    kind.lpfnWndProc = Procedure;
    kind.hInstance = GetModuleHandleW(nullptr);
    kind.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // The program's own icon (resource 1, zvupgrade.rc); the system's where a program has none.
    kind.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1));
    if (!kind.hIcon) kind.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    // A window class takes a system colour number plus one in place of a brush handle.
    kind.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    kind.lpszClassName = kClassName;
    return RegisterClassExW(&kind);
  }();
  (void)registered;
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  // The result is not kept: Procedure stores the handle in window_ during WM_NCCREATE, reached
  // through the `this` passed last. The size is provisional, as it counts the frame and caption;
  // ApplyDpi sets the final one.
  CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, Wide(kWindowCaption).c_str(), kStyle, CW_USEDEFAULT,
                  CW_USEDEFAULT, kClientWidth, kClientHeight, nullptr, nullptr, GetModuleHandleW(nullptr), this);
  if (!window_) return nullptr;
  // The order matters: ApplyDpi sizes what the two build methods have put in placed_, and centring
  // needs the final size of the window.
  BuildControls();
  BuildTaskPanel();
  ApplyDpi(WindowDpi(window_));
  // Centred on the monitor the window opens on.
  CentreOn(window_, nullptr);
  ShowFace(Face::Form);
  form_.FillBoxes();
  ShowWindow(window_, showCommand);
  UpdateWindow(window_);
  // Comes after the first painting, so the window is already on screen while this step runs.
  form_.FillRegistryDefaults();
  return window_;
}

// Gives the window the keyboard of a dialog, such as Tab between the boxes. True means that the
// message has been dealt with, and the message loop must not translate or dispatch it again. A
// null window gives false.
bool NativeWindow::TranslateDialogKeys(HWND window, MSG& message) {
  return window && IsDialogMessageW(window, &message);
}

// `at` holds x, y, width and height, not the right and bottom edges: {121, 206, 95, 20} is 95 wide
// and 20 high. The control is created without a size and without WS_VISIBLE; ApplyDpi gives it its
// place and ShowFace makes it visible.
HWND NativeWindow::Add(const wchar_t* kind, std::string_view text, DWORD style, RECT at, int id, Face face,
                       bool big) {
  // For a child window the menu argument carries the control's id, which comes back in WM_COMMAND.
  HWND control = CreateWindowExW(0, kind, Wide(text).c_str(), style | WS_CHILD, 0, 0, 0, 0, window_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
  placed_.push_back({control, at, face, big});
  return control;
}

HWND NativeWindow::AddEdit(int id, RECT at, DWORD style) {
  return Add(WC_EDITW, "", style | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, at, id);
}

// A flat button with the open-folder glyph; it takes no focus.
HWND NativeWindow::AddFolderButton(int id, RECT at) {
  // Without a system icon the button shows "…" as its text.
  HWND button = Add(WC_BUTTONW, folderIcon_ ? "" : "…", BS_PUSHBUTTON | BS_FLAT | (folderIcon_ ? BS_ICON : 0), at, id);
  if (folderIcon_) SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(folderIcon_));
  return button;
}

// The places are those of the original form, each group's members moved by the group's
// place; a label is as high as a line of its font. The creation order of the boxes is the
// keyboard's order: Edit1, Edit3, Edit4, Edit5, the start button, Edit6, Edit7, Edit8.
void NativeWindow::BuildControls() {
  SHSTOCKICONINFO folder{};
  folder.cbSize = sizeof folder;
  // Has to run before the folder buttons are made, since they look at folderIcon_. The icon
  // belongs to the caller, and the destructor frees it; on failure the handle stays null.
  if (SUCCEEDED(SHGetStockIconInfo(SIID_FOLDEROPEN, SHGSI_ICON | SHGSI_SMALLICON, &folder))) folderIcon_ = folder.hIcon;

  Add(WC_BUTTONW, kNotesGroup, BS_GROUPBOX, {16, 13, 561, 100});
  AddLabel(kNotes[0], {32, 35, 529, 16});
  AddLabel(kNotes[1], {32, 60, 529, 16});
  AddLabel(kNotes[2], {32, 86, 529, 16});
  Add(WC_BUTTONW, kSourceGroup, BS_GROUPBOX, {16, 119, 561, 56});
  Add(WC_BUTTONW, kConnectionGroup, BS_GROUPBOX, {16, 181, 561, 86});
  AddLabel(kServerLabel, {36, 209, 84, 16});
  AddLabel(kLoginLabel, {230, 209, 48, 16});
  AddLabel(kPasswordLabel, {388, 209, 36, 16});
  AddLabel(kDatabaseLabel, {26, 238, 94, 16});
  AddLabel(WindowsLoginHint(), {230, 238, 330, 16});
  Add(WC_BUTTONW, kPicturesGroup, BS_GROUPBOX, {16, 271, 561, 85});
  AddLabel(kPicturesFromLabel, {30, 297, 66, 16});
  AddLabel(kPicturesFromHint, {381, 297, 190, 16});
  AddLabel(kPicturesToLabel, {30, 326, 66, 16});
  AddLabel(kPicturesToHint, {381, 326, 190, 16});

  Edit1 = Add(WC_COMBOBOXW, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, {121, 206, 95, 20}, kEdit1);
  Edit3 = AddEdit(kEdit3, {277, 206, 95, 20});
  Edit4 = AddEdit(kEdit4, {423, 206, 95, 20}, ES_PASSWORD);
  SendMessageW(Edit4, EM_SETPASSWORDCHAR, L'*', 0);
  Edit5 = AddEdit(kEdit5, {121, 235, 95, 20});
  // Face::Both leaves the two start buttons on screen during a run, where EnableStart greys them
  // instead of hiding them.
  BitBtn3 = Add(WC_BUTTONW, kStartButtonCaption, BS_PUSHBUTTON | WS_TABSTOP, {246, 369, 125, 40}, kBitBtn3,
                Face::Both, true);
  CheckButton = Add(WC_BUTTONW, kCheckButtonCaption, BS_PUSHBUTTON | WS_TABSTOP, {383, 369, 90, 40}, kCheckButton,
                    Face::Both, true);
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
  ListView1 = Add(WC_LISTVIEWW, "", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER, {3, 3, 589, 300},
                  kListView1, Face::Progress);
  ListView_SetExtendedListViewStyle(ListView1, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_FLATSB);
  ListView_SetBkColor(ListView1, RGB(255, 255, 255));
  // The columns get no width here; ApplyDpi sets it to suit the scale.
  for (int column = 0; column < 3; ++column) {
    std::wstring header = Wide(kTaskColumns[column]);
    LVCOLUMNW definition{};
    definition.mask = LVCF_TEXT | LVCF_SUBITEM;
    definition.pszText = header.data();
    definition.iSubItem = column;
    ListView_InsertColumn(ListView1, column, &definition);
  }
  // The original list's tooltip; the tooltip goes with the window that owns it.
  HWND tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, GetModuleHandleW(nullptr), nullptr);
  TTTOOLINFOW hint{};
  hint.cbSize = sizeof hint;
  // TTF_IDISHWND says that uId is a window handle. TTF_SUBCLASS lets the tooltip watch the list's
  // mouse messages itself, so the message loop need not relay them.
  hint.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  hint.hwnd = window_;
  hint.uId = reinterpret_cast<UINT_PTR>(ListView1);
  std::wstring tipText = Wide(kTaskListTip);
  hint.lpszText = tipText.data();
  SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&hint));
  ProgressBar1 = Add(PROGRESS_CLASSW, "", 0, {7, 309, 581, 17}, kProgressBar1, Face::Progress);
  // Two lines of the window's width: a long status wraps instead of running off the edge.
  Label8 = Add(L"STATIC", kNoStatusYet, SS_LEFT | SS_NOPREFIX, {7, 332, 581, 28}, kLabel8, Face::Progress);
  // The time taken, beside the start buttons, which the panel leaves free.
  ElapsedLabel = Add(L"STATIC", "", SS_LEFT | SS_NOPREFIX, {16, 381, 222, 16}, kElapsedLabel, Face::Progress);
}

int NativeWindow::Scaled(int pixels) const { return zv::Scaled(pixels, dpi_); }

// A control does not own the font it is given, so after this ApplyDpi has to send the new handles
// to the controls.
void NativeWindow::MakeFonts(UINT dpi) {
  if (font_) DeleteObject(font_);
  if (bigFont_) DeleteObject(bigFont_);
  font_ = CreateWindowFont(12, dpi);
  bigFont_ = CreateWindowFont(16, dpi);
}

// Image 0 of the task list: the green check mark of a finished task.
void NativeWindow::MakeCheckMark(UINT dpi) {
  int size = zv::Scaled(16, dpi);
  // Turns a coordinate on a grid of 16 into pixels, rounded to the nearest: at size 24, 8.5
  // becomes 12.75, plus 0.5 is 13.25, cut to 13.
  auto at = [size](double value) { return static_cast<int>(value * size / 16 + 0.5); };
  if (ImageList1) ImageList_Destroy(ImageList1);
  ImageList1 = ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, 1, 1);
  HDC screen = GetDC(nullptr);
  HDC drawing = CreateCompatibleDC(screen);
  HBITMAP image = CreateCompatibleBitmap(screen, size, size);
  HGDIOBJ previous = SelectObject(drawing, image);
  // Stands for transparent: ImageList_AddMasked masks out the pixels of this colour, which leaves
  // the green mark alone.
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
  // A pen has to leave the device context before it can be deleted, and the bitmap before the
  // image list takes it in.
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
  // Set first, because Scaled reads it for the places below.
  dpi_ = dpi;
  MakeFonts(dpi);
  MakeCheckMark(dpi);
  for (const Placed& control : placed_) {
    SetWindowPos(control.handle, nullptr, Scaled(control.at.left), Scaled(control.at.top), Scaled(control.at.right),
                 Scaled(control.at.bottom), SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(control.handle, WM_SETFONT, reinterpret_cast<WPARAM>(control.big ? bigFont_ : font_), TRUE);
  }
  // The height recorded for the box has no room for a list, so the list's length is given in
  // entries.
  SendMessageW(Edit1, CB_SETMINVISIBLE, 20, 0);
  int column = 0;
  for (int width : {220, 120, 120}) ListView_SetColumnWidth(ListView1, column++, Scaled(width));
  constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
  // The styles have to match those in Create, or the client area would come out in another size.
  // The position is left alone: Create centres the window, and WM_DPICHANGED moves it itself.
  RECT outer = OuterRect({0, 0, Scaled(kClientWidth), Scaled(kClientHeight)}, kStyle, WS_EX_CONTROLPARENT, dpi);
  SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Controls of the other face are hidden, not destroyed, so the texts in the boxes survive a run
// and can still be read during it.
void NativeWindow::ShowFace(Face face) {
  for (const Placed& control : placed_) {
    ShowWindow(control.handle, control.face == face || control.face == Face::Both ? SW_SHOW : SW_HIDE);
  }
}

LRESULT CALLBACK NativeWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window procedure has no object of its own, so the pointer given to CreateWindowExW is kept
  // in the window's user data. Setting window_ here lets Handle use it for messages that arrive
  // before CreateWindowExW returns.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<NativeWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<NativeWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when no object is
  // stored yet.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  // The last message of a window. Forgetting the handle keeps the destructor from destroying it a
  // second time.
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
      OnCommand(LOWORD(wParam), HIWORD(wParam));
      return 0;
    case kWake:
      form_.DeliverEvents();
      return 0;
    case WM_TIMER:
      if (wParam == kTickTimer) form_.Tick();
      return 0;
    case WM_DPICHANGED: {
      ApplyDpi(HIWORD(wParam));
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      // ApplyDpi has already set the size, so the suggested rectangle serves for the position
      // alone.
      SetWindowPos(window_, nullptr, suggested->left, suggested->top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_CLOSE:
      // form_ may refuse. Returning 0 without the default handling, which would destroy the
      // window, then leaves it open.
      if (form_.MayClose()) DestroyWindow(window_);
      return 0;
    case WM_DESTROY:
      // Ends the thread's message loop, so it is left to the caller of Create whether closing this
      // window should do that.
      if (quitWhenClosed_) PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(window_, message, wParam, lParam);
  }
}

void NativeWindow::OnCommand(int id, int code) {
  switch (id) {
    // The code is not looked at for buttons: without the BS_NOTIFY style a push button reports its
    // clicks but no changes of focus.
    case kSpeedButton3: return form_.PickSourceFile();
    case kSpeedButton1: return form_.PickFolder(Box::PicturesFrom);
    case kSpeedButton2: return form_.PickFolder(Box::PicturesTo);
    case kBitBtn3: return form_.Start(RunKind::Upgrade);
    case kCheckButton: return form_.Start(RunKind::Check);
    case kEdit1:
      if (code == CBN_DROPDOWN) form_.ServerListDropsDown();
      if (code == CBN_SELCHANGE) KeepSearchingSignOutOfTheBox();
      return;
    case kEdit6:
    case kEdit7:
      // A single-line edit box sends EN_CHANGE for text set by the program too, so SetText on
      // these two boxes also calls the form, before SetText returns.
      if (code == EN_CHANGE) form_.PictureFoldersChanged();
      return;
    default:
      return;
  }
}

void NativeWindow::SetServerList(const std::vector<std::string>& names, bool searching) {
  // CB_RESETCONTENT empties the edit field along with the list, so the typed text is saved first
  // and put back below. It stays in a member because KeepSearchingSignOutOfTheBox may need it
  // later.
  typedServer_ = Text(Box::Server);
  SendMessageW(Edit1, CB_RESETCONTENT, 0, 0);
  for (const std::string& server : names) {
    SendMessageW(Edit1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(server).c_str()));
  }
  searchingShown_ = searching;
  // Added after the names, and the box does not sort, so the sign is the last entry, where
  // KeepSearchingSignOutOfTheBox expects it.
  if (searching) SendMessageW(Edit1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(kSearchingServers).c_str()));
  SetText(Box::Server, typedServer_);
  WidenListToLongestName(Edit1);
}

// The sign of the search is no server: chosen, the box shows what was typed in it.
void NativeWindow::KeepSearchingSignOutOfTheBox() {
  LRESULT chosen = SendMessageW(Edit1, CB_GETCURSEL, 0, 0);
  // With three names and the sign the count is 4 and the sign's index 3. A real name, or a list
  // without the sign, keeps the choice.
  if (!searchingShown_ || chosen != SendMessageW(Edit1, CB_GETCOUNT, 0, 0) - 1) return;
  // Clearing the choice also empties the edit field, so the text is put back after it.
  SendMessageW(Edit1, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetText(Box::Server, typedServer_);
}

HWND NativeWindow::Control(Box box) const {
  switch (box) {
    case Box::Server: return Edit1;
    case Box::Login: return Edit3;
    case Box::Password: return Edit4;
    case Box::Database: return Edit5;
    case Box::SourceFile: return Edit8;
    case Box::PicturesFrom: return Edit6;
    case Box::PicturesTo: return Edit7;
  }
  return nullptr;
}

std::string NativeWindow::Text(Box box) const {
  HWND control = Control(box);
  // One more than the length, because GetWindowTextW counts the ending null in the size and would
  // otherwise cut the last character. The resize then trims to what was copied; an empty box gives
  // an empty string.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return Narrow(text);
}

void NativeWindow::SetText(Box box, std::string_view text) { SetWindowTextW(Control(box), Wide(text).c_str()); }

// The window goes once the message in hand is handled: the end of a run may come inside
// the question whether to stop, which the close box opened.
void NativeWindow::CloseWindow() { PostMessageW(window_, WM_CLOSE, 0, 0); }

// Posted, so that it reaches the window's thread from the run's; after the window has gone
// it reaches nothing.
std::function<void()> NativeWindow::DeliveryWake() {
  // Copies the handle and not `this`, so that the run's thread touches no member of the window. It
  // has to be asked for after Create, when window_ is set.
  return [window = window_] { PostMessageW(window, kWake, 0, 0); };
}

void NativeWindow::Message(Icon icon, const std::string& text, const std::string& detail) {
  dialogs_.Message(window_, icon, text, detail);
}

bool NativeWindow::YesNo(const std::string& question) { return dialogs_.YesNo(window_, question); }

void NativeWindow::TakeDownQuestion() { dialogs_.TakeDownQuestion(window_); }

std::optional<std::string> NativeWindow::Password(const std::string& prompt) {
  return dialogs_.Password(window_, prompt);
}

void NativeWindow::EnableStart(bool enabled) {
  EnableWindow(BitBtn3, enabled);
  EnableWindow(CheckButton, enabled);
}

// Puts the panel back to its state before the first task. The start buttons stay disabled until
// ShowSettings.
void NativeWindow::ClearTaskPanel() {
  ListView_DeleteAllItems(ListView1);
  SetProgress(0, 0);
  SetWindowTextW(Label8, Wide(kNoStatusYet).c_str());
  SetWindowTextW(ElapsedLabel, L"");
  EnableStart(false);
}

void NativeWindow::ShowTaskPanel() {
  ShowFace(Face::Progress);
  EnableStart(false);
}

void NativeWindow::ShowSettings() {
  ShowFace(Face::Form);
  EnableStart(true);
}

void NativeWindow::ShowStatus(std::string_view text) { SetWindowTextW(Label8, Wide(text).c_str()); }

void NativeWindow::ShowElapsed(std::string_view text) { SetWindowTextW(ElapsedLabel, Wide(text).c_str()); }

void NativeWindow::TickEachSecond(bool on) {
  // Setting a timer whose id is already in use replaces it, so a repeated call does not add a
  // second tick.
  if (on) return (void)SetTimer(window_, kTickTimer, 1000, nullptr);
  KillTimer(window_, kTickTimer);
}

void NativeWindow::SetProgress(int position, int maximum) {
  // A bar with nothing to count stays empty.
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, std::max(maximum, 1));
  // Follows the range, because the bar cuts a position to the range in force: with an old maximum
  // of 10, a position of 50 would end at 10.
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void NativeWindow::AdvanceProgress(int steps) {
  // The bar itself holds the count, so there is no copy to keep in step. 98 of 100 with 5 more
  // steps stops at 100.
  auto position = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETPOS, 0, 0));
  auto maximum = static_cast<int>(SendMessageW(ProgressBar1, PBM_GETRANGE, FALSE, 0));
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(std::min(position + steps, maximum)), 0);
}

void NativeWindow::AddTask(std::string_view caption) {
  std::wstring text = Wide(caption);
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  // The number of rows is the index after the last one, so the task goes to the end.
  item.iItem = ListView_GetItemCount(ListView1);
  // Has to be said, since image 0 is the check mark of a finished task.
  item.iImage = I_IMAGENONE;
  item.pszText = text.data();
  int row = ListView_InsertItem(ListView1, &item);
  SetTaskStatus(row, kTaskWaiting);
  SetTaskElapsed(row, kNoTimeYet);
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
  // The mask names the image alone, so the caption stays as it is.
  LVITEMW item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = 0;
  ListView_SetItem(ListView1, &item);
  // Row -1 means every row: the old selection is cleared before the finished row is selected.
  ListView_SetItemState(ListView1, -1, 0, LVIS_SELECTED);
  ListView_SetItemState(ListView1, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  // FALSE asks for the whole row, so the list scrolls even when part of it already shows.
  ListView_EnsureVisible(ListView1, row, FALSE);
}

}  // namespace zv
