#include "app/win32/WindowDialogs.h"

#include <commctrl.h>

#include <string_view>
#include <vector>

#include "app/FormTexts.h"
#include "app/win32/WideText.h"

namespace zv {
namespace {

const std::wstring kTitle = Wide(kProgramTitle);
constexpr WORD kPasswordEdit = 100;

using TaskDialogFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog, with its expandable detail, is there only with the common controls of
// the manifest (version 6); without them the plain message box shows text and detail.
TaskDialogFunction TaskDialogOfThisProcess() {
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  return controls ? reinterpret_cast<TaskDialogFunction>(
                        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                  : nullptr;
}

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

}  // namespace

void SystemDialogs::Message(HWND owner, Icon icon, const std::string& text, const std::string& detail) {
  std::wstring content = Wide(text);
  std::wstring more = Wide(detail);
  if (TaskDialogFunction taskDialog = TaskDialogOfThisProcess()) {
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.dwFlags = TDF_SIZE_TO_CONTENT | TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_OK_BUTTON;
    config.pszWindowTitle = kTitle.c_str();
    config.pszMainIcon = icon == Icon::Error ? TD_ERROR_ICON : icon == Icon::Warning ? TD_WARNING_ICON : nullptr;
    config.pszContent = content.c_str();
    if (!more.empty()) {
      config.pszExpandedInformation = more.c_str();
      config.pszExpandedControlText = L"隐藏详情";
      config.pszCollapsedControlText = L"显示详情";
    }
    if (SUCCEEDED(taskDialog(&config, nullptr, nullptr, nullptr))) return;
  }
  UINT style = MB_OK | (icon == Icon::Error ? MB_ICONERROR : icon == Icon::Warning ? MB_ICONWARNING : 0);
  MessageBoxW(owner, (more.empty() ? content : content + L"\n\n" + more).c_str(), kTitle.c_str(), style);
}

bool SystemDialogs::YesNo(HWND owner, const std::string& question) {
  UINT style = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2;
  return MessageBoxW(owner, Wide(question).c_str(), kTitle.c_str(), style) == IDYES;
}

void SystemDialogs::TakeDownQuestion(HWND owner) {
  BoxOver search{owner};
  EnumThreadWindows(GetCurrentThreadId(), FindBoxOver, reinterpret_cast<LPARAM>(&search));
  if (search.box) SendMessageW(search.box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
}

std::optional<std::string> SystemDialogs::Password(HWND owner, const std::string& prompt) {
  DialogTemplate form(DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU, 260, 92, kTitle.c_str());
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
