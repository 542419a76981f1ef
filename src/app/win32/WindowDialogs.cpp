#include "app/win32/WindowDialogs.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "app/FormTexts.h"
#include "app/win32/WideText.h"
#include "app/win32/WindowScale.h"

namespace zv {
namespace {

const std::wstring kTitle = Wide(kProgramTitle);
constexpr WORD kPasswordEdit = 100;

// An in-memory dialog template: a header, then items, each aligned to four bytes.
class DialogTemplate {
 public:
  DialogTemplate(DWORD style, short width, short height, const wchar_t* title) {
    Add32(style | DS_SETFONT);
    Add32(0);
    count_ = words_.size();
    words_.push_back(0);  // item count, filled as items come
    for (short value : {short(0), short(0), width, height}) words_.push_back(static_cast<WORD>(value));
    words_.push_back(0);  // no menu
    words_.push_back(0);  // the standard dialog class
    AddText(title);
    words_.push_back(9);  // points
    AddText(L"Microsoft YaHei UI");
  }

  void AddItem(WORD kind, WORD id, DWORD style, RECT box, const wchar_t* text) {
    if (words_.size() % 2) words_.push_back(0);
    Add32(style | WS_CHILD | WS_VISIBLE);
    Add32(0);
    for (LONG value : {box.left, box.top, box.right, box.bottom}) words_.push_back(static_cast<WORD>(value));
    words_.push_back(id);
    words_.push_back(0xFFFF);
    words_.push_back(kind);
    AddText(text);
    words_.push_back(0);  // no creation data
    ++words_[count_];
  }

  const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

 private:
  void Add32(DWORD value) {
    words_.push_back(LOWORD(value));
    words_.push_back(HIWORD(value));
  }
  void AddText(const wchar_t* text) {
    for (; *text; ++text) words_.push_back(static_cast<WORD>(*text));
    words_.push_back(0);
  }

  std::vector<WORD> words_;
  std::size_t count_ = 0;
};

struct PasswordAnswer {
  std::wstring prompt;
  std::wstring password;
};

INT_PTR CALLBACK PasswordProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* answer = reinterpret_cast<PasswordAnswer*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SetDlgItemTextW(dialog, 101, reinterpret_cast<PasswordAnswer*>(lParam)->prompt.c_str());
      CentreOn(dialog, GetWindow(dialog, GW_OWNER));
      SetFocus(GetDlgItem(dialog, kPasswordEdit));
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        wchar_t text[512] = {};
        GetDlgItemTextW(dialog, kPasswordEdit, text, static_cast<int>(std::size(text)));
        answer->password = text;
        SecureZeroMemory(text, sizeof text);
        EndDialog(dialog, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The message box: its text beside the icon, 确定, and on request the detail below them in an
// area of fixed height that scrolls both ways and keeps each line whole, so that no detail
// takes the box off the screen. Laid out in pixels at the owner's scale, centred on it.
constexpr WORD kBoxIcon = 110, kBoxText = 111, kDetailButton = 112, kDetailArea = 113;
const std::wstring kShowDetail = L"显示详情", kHideDetail = L"隐藏详情";
// At 96 dots per inch.
constexpr int kMargin = 12, kGap = 10, kIconSize = 32, kTextWidth = 420, kButtonHeight = 26, kOkWidth = 88,
              kButtonPadding = 24, kDetailHeight = 200, kLeastDetailHeight = 60;

struct MessageState {
  HWND owner;
  const wchar_t* icon;  // a system icon, or none
  std::wstring text;
  std::wstring detail;
  UINT dpi = kDefaultDpi;
  HFONT font = nullptr;
  int width = 0;            // of the client area
  int collapsedHeight = 0;  // of the client area without the detail
  int detailHeight = 0;
  bool detailShown = false;
};

// Drive letter or network share: what a line of the main text ends with after "：" when it
// names a file or folder.
bool IsPath(std::wstring_view text) {
  bool drive = text.size() > 2 && text[1] == L':' && (text[2] == L'\\' || text[2] == L'/');
  return drive || text.starts_with(L"\\\\");
}

// Calls `each` with every line of `text`.
template <class Each>
void ForEachLine(std::wstring_view text, Each each) {
  for (std::size_t start = 0; start <= text.size();) {
    std::size_t end = std::min(text.find(L'\n', start), text.size());
    each(text.substr(start, end - start), end < text.size());
    start = end + 1;
  }
}

// A path that ends a line after "：" goes on a line of its own, where it is never broken.
std::wstring WithPathsApart(std::wstring_view text) {
  std::wstring lines;
  ForEachLine(text, [&lines](std::wstring_view line, bool more) {
    std::size_t colon = line.rfind(L'：');
    bool path = colon != std::wstring_view::npos && IsPath(line.substr(colon + 1));
    lines.append(path ? line.substr(0, colon + 1) : line);
    if (path) lines.append(L"\n").append(line.substr(colon + 1));
    if (more) lines += L'\n';
  });
  return lines;
}

// The edit control's lines end in CR LF.
std::wstring EditLines(std::wstring_view text) {
  std::wstring lines;
  for (wchar_t c : text) {
    if (c == L'\n') lines += L'\r';
    lines += c;
  }
  return lines;
}

// What `measure` finds on a device context with the control's font.
template <class Measure>
int InFontOf(HWND control, Measure measure) {
  HDC dc = GetDC(control);
  HGDIOBJ before = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)));
  int found = measure(dc);
  SelectObject(dc, before);
  ReleaseDC(control, dc);
  return found;
}

int TextWidth(HWND control, std::wstring_view text) {
  return InFontOf(control, [text](HDC dc) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
    return static_cast<int>(size.cx);
  });
}

int WidestPath(HWND control, std::wstring_view text) {
  int widest = 0;
  ForEachLine(text, [&](std::wstring_view line, bool) {
    if (IsPath(line)) widest = std::max(widest, TextWidth(control, line));
  });
  return widest;
}

int LineHeight(HWND control) {
  return InFontOf(control, [](HDC dc) {
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    return static_cast<int>(metrics.tmHeight);
  });
}

// What an edit control takes beside its text: its margins and a little room.
int EditMargins(HWND edit) {
  auto margins = static_cast<DWORD>(SendMessageW(edit, EM_GETMARGINS, 0, 0));
  return LOWORD(margins) + HIWORD(margins) + 4;
}

void Place(HWND box, WORD id, int left, int top, int width, int height) {
  SetWindowPos(GetDlgItem(box, id), nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The box's size with or without the detail, centred on its owner inside the work area.
void SizeBox(HWND box, const MessageState& state) {
  int height = state.collapsedHeight + (state.detailShown ? Scaled(kGap, state.dpi) + state.detailHeight : 0);
  auto style = static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE));
  auto extended = static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE));
  RECT outer = OuterRect({0, 0, state.width, height}, style, extended, state.dpi);
  SetWindowPos(box, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CentreOn(box, state.owner);
  ShowWindow(GetDlgItem(box, kDetailArea), state.detailShown ? SW_SHOW : SW_HIDE);
  SetDlgItemTextW(box, kDetailButton, (state.detailShown ? kHideDetail : kShowDetail).c_str());
}

// The text as wide as its widest path, within the work area; as high as its lines, but for
// the room the buttons and the least detail need; the detail in what is left, up to its height.
void LayOutMessage(HWND box, MessageState& state) {
  auto px = [&state](int pixels) { return Scaled(pixels, state.dpi); };
  HWND text = GetDlgItem(box, kBoxText);
  auto style = static_cast<DWORD>(GetWindowLongW(box, GWL_STYLE));
  auto extended = static_cast<DWORD>(GetWindowLongW(box, GWL_EXSTYLE));
  RECT frame = OuterRect({0, 0, 0, 0}, style, extended, state.dpi);
  RECT work = WorkArea(state.owner ? state.owner : box);
  int roomWidth = (work.right - work.left) - (frame.right - frame.left);
  int roomHeight = (work.bottom - work.top) - (frame.bottom - frame.top);

  int textLeft = px(kMargin) + (state.icon ? px(kIconSize) + px(kGap) : 0);
  int widestPath = WidestPath(text, state.text) + EditMargins(text);
  state.width = std::min(textLeft + std::max(px(kTextWidth), widestPath) + px(kMargin), roomWidth);
  int textWidth = state.width - textLeft - px(kMargin);
  Place(box, kBoxText, textLeft, px(kMargin), textWidth, roomHeight);
  int textHeight = static_cast<int>(SendMessageW(text, EM_GETLINECOUNT, 0, 0)) * LineHeight(text) + 2;
  bool hasDetail = !state.detail.empty();
  int textRoom = roomHeight - 2 * px(kMargin) - px(kGap) - px(kButtonHeight) -
                 (hasDetail ? px(kGap) + px(kLeastDetailHeight) : 0);
  if (textHeight > textRoom) {
    SetWindowLongW(text, GWL_STYLE, GetWindowLongW(text, GWL_STYLE) | WS_VSCROLL);
    textHeight = textRoom;
  }
  Place(box, kBoxText, textLeft, px(kMargin), textWidth, textHeight);
  SetWindowPos(text, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  Place(box, kBoxIcon, px(kMargin), px(kMargin), px(kIconSize), px(kIconSize));

  int buttonsTop = px(kMargin) + std::max(textHeight, state.icon ? px(kIconSize) : 0) + px(kGap);
  state.collapsedHeight = buttonsTop + px(kButtonHeight) + px(kMargin);
  state.detailHeight = std::min(px(kDetailHeight), roomHeight - state.collapsedHeight - px(kGap));
  HWND toggle = GetDlgItem(box, kDetailButton);
  int toggleWidth = std::max(TextWidth(toggle, kShowDetail), TextWidth(toggle, kHideDetail)) + px(kButtonPadding);
  Place(box, kDetailButton, px(kMargin), buttonsTop, toggleWidth, px(kButtonHeight));
  ShowWindow(toggle, hasDetail ? SW_SHOW : SW_HIDE);
  Place(box, IDOK, state.width - px(kMargin) - px(kOkWidth), buttonsTop, px(kOkWidth), px(kButtonHeight));
  Place(box, kDetailArea, px(kMargin), state.collapsedHeight - px(kMargin) + px(kGap), state.width - 2 * px(kMargin),
        state.detailHeight);
  SizeBox(box, state);
}

void StartMessage(HWND box, MessageState& state) {
  SetWindowLongPtrW(box, DWLP_USER, reinterpret_cast<LONG_PTR>(&state));
  state.dpi = WindowDpi(state.owner ? state.owner : box);
  state.font = CreateWindowFont(12, state.dpi);
  for (WORD id : {kBoxText, kDetailButton, kDetailArea, static_cast<WORD>(IDOK)}) {
    SendMessageW(GetDlgItem(box, id), WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  }
  HWND icon = GetDlgItem(box, kBoxIcon);
  if (state.icon) SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconW(nullptr, state.icon)), 0);
  ShowWindow(icon, state.icon ? SW_SHOW : SW_HIDE);
  SetDlgItemTextW(box, kBoxText, EditLines(state.text).c_str());
  SetDlgItemTextW(box, kDetailArea, EditLines(state.detail).c_str());
  LayOutMessage(box, state);
  SetFocus(GetDlgItem(box, IDOK));
}

INT_PTR CALLBACK MessageProcedure(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* state = reinterpret_cast<MessageState*>(GetWindowLongPtrW(box, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      StartMessage(box, *reinterpret_cast<MessageState*>(lParam));
      return FALSE;  // the focus is on 确定
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(box, IDOK);
        return TRUE;
      }
      if (LOWORD(wParam) == kDetailButton) {
        state->detailShown = !state->detailShown;
        SizeBox(box, *state);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The system's message box: a dialog of the standard class, owned by the window it asks for.
struct BoxOver {
  HWND owner;
  HWND box = nullptr;
};

BOOL CALLBACK FindBoxOver(HWND window, LPARAM found) {
  auto* search = reinterpret_cast<BoxOver*>(found);
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, static_cast<int>(std::size(kind)));
  if (GetWindow(window, GW_OWNER) != search->owner || std::wstring_view(kind) != L"#32770") return TRUE;
  search->box = window;
  return FALSE;
}

// MessageBoxW puts its box in the middle of the screen: while one lives, the first window
// activated on this thread (the box) is moved over the window that asks.
class CentredOnActivation {
 public:
  explicit CentredOnActivation(HWND owner) {
    owner_ = owner;
    hook_ = SetWindowsHookExW(WH_CBT, Activated, nullptr, GetCurrentThreadId());
  }
  ~CentredOnActivation() { Unhook(); }
  CentredOnActivation(const CentredOnActivation&) = delete;
  CentredOnActivation& operator=(const CentredOnActivation&) = delete;

 private:
  static void Unhook() {
    if (hook_) UnhookWindowsHookEx(std::exchange(hook_, nullptr));
  }
  static LRESULT CALLBACK Activated(int code, WPARAM window, LPARAM details) {
    LRESULT next = CallNextHookEx(nullptr, code, window, details);
    if (code == HCBT_ACTIVATE) {
      CentreOn(reinterpret_cast<HWND>(window), owner_);
      Unhook();
    }
    return next;
  }

  static thread_local inline HHOOK hook_ = nullptr;
  static thread_local inline HWND owner_ = nullptr;
};

}  // namespace

void SystemDialogs::Message(HWND owner, Icon icon, const std::string& text, const std::string& detail) {
  DialogTemplate form(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, kTitle.c_str());
  form.AddItem(0x0082, kBoxIcon, SS_ICON | SS_REALSIZECONTROL, {}, L"");
  form.AddItem(0x0081, kBoxText, ES_MULTILINE | ES_READONLY, {}, L"");
  form.AddItem(0x0080, kDetailButton, BS_PUSHBUTTON | WS_TABSTOP, {}, kShowDetail.c_str());
  form.AddItem(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {}, Wide(kOkButton).c_str());
  form.AddItem(0x0081, kDetailArea,
               ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_VSCROLL | WS_HSCROLL | WS_BORDER |
                   WS_TABSTOP,
               {}, L"");
  const wchar_t* systemIcon = icon == Icon::Error ? IDI_ERROR : icon == Icon::Warning ? IDI_WARNING : nullptr;
  MessageState state{owner, systemIcon, WithPathsApart(Wide(text)), Wide(detail)};
  if (icon != Icon::None) MessageBeep(icon == Icon::Error ? MB_ICONERROR : MB_ICONWARNING);
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.Get(), owner, MessageProcedure,
                          reinterpret_cast<LPARAM>(&state));
  if (state.font) DeleteObject(state.font);
}

bool SystemDialogs::YesNo(HWND owner, const std::string& question) {
  UINT style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  CentredOnActivation centred(owner);
  return MessageBoxW(owner, Wide(question).c_str(), kTitle.c_str(), style) == IDYES;
}

void SystemDialogs::TakeDownQuestion(HWND owner) {
  BoxOver search{owner};
  EnumThreadWindows(GetCurrentThreadId(), FindBoxOver, reinterpret_cast<LPARAM>(&search));
  if (search.box) SendMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

std::optional<std::string> SystemDialogs::Password(HWND owner, const std::string& prompt) {
  DialogTemplate form(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 260, 92, kTitle.c_str());
  form.AddItem(0x0082, 101, SS_LEFT, {8, 8, 244, 36}, L"");
  form.AddItem(0x0081, kPasswordEdit, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, {8, 48, 244, 14}, L"");
  form.AddItem(0x0080, IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {142, 70, 52, 16}, Wide(kOkButton).c_str());
  form.AddItem(0x0080, IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, {200, 70, 52, 16}, Wide(kCancelButton).c_str());
  PasswordAnswer answer{Wide(prompt), {}};
  INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), form.Get(), owner, PasswordProcedure,
                                           reinterpret_cast<LPARAM>(&answer));
  if (result != IDOK) return std::nullopt;
  std::string password = Narrow(answer.password);
  SecureZeroMemory(answer.password.data(), answer.password.size() * sizeof(wchar_t));
  return password;
}

}  // namespace zv
