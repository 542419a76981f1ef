#include "app/win32/ShellPickers.h"

#include <shobjidl.h>

#include <filesystem>
#include <system_error>

#include "app/FormTexts.h"
#include "app/win32/WideText.h"

namespace zv {
namespace {

// Releases a COM interface when it goes.
template <class Interface>
class ComPointer {
 public:
  ComPointer() = default;
  ~ComPointer() {
    if (pointer_) pointer_->Release();
  }
  ComPointer(const ComPointer&) = delete;
  ComPointer& operator=(const ComPointer&) = delete;
  Interface** Out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

 private:
  Interface* pointer_ = nullptr;
};

// Frees a text the shell allocated.
class ShellText {
 public:
  ~ShellText() { CoTaskMemFree(text_); }
  wchar_t** Out() { return &text_; }
  std::wstring Get() const { return text_ ? text_ : L""; }

 private:
  wchar_t* text_ = nullptr;
};

// Shows the dialog with `options` added; the path chosen, or nothing when cancelled.
std::optional<std::wstring> ShowOpenDialog(HWND owner, FILEOPENDIALOGOPTIONS added, FILEOPENDIALOGOPTIONS removed,
                                           const std::wstring& startIn,
                                           const COMDLG_FILTERSPEC* filter = nullptr) {
  ComPointer<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(dialog.Out())))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  dialog->SetOptions((options | added | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR) & ~removed);
  if (filter) dialog->SetFileTypes(1, filter);
  ComPointer<IShellItem> folder;
  if (!startIn.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(startIn.c_str(), nullptr, IID_PPV_ARGS(folder.Out())))) {
    dialog->SetFolder(folder.operator->());
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;
  ComPointer<IShellItem> chosen;
  ShellText path;
  if (FAILED(dialog->GetResult(chosen.Out())) || FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, path.Out()))) {
    return std::nullopt;
  }
  return path.Get();
}

}  // namespace

// The name of a file that does not exist comes back too: the window answers it.
std::optional<std::string> ShellPickers::PickSourceFile() {
  const std::wstring label = Wide(kSourceFileFilter);
  const COMDLG_FILTERSPEC filter{label.c_str(), L"*.mdb"};
  std::optional<std::wstring> file = ShowOpenDialog(owner_, 0, FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST, {}, &filter);
  if (!file) return std::nullopt;
  return Narrow(*file);
}

// A folder typed that does not exist yet is made, with its parents.
std::optional<std::string> ShellPickers::PickFolder(const std::string& startIn) {
  std::wstring start = startIn.empty() ? std::filesystem::current_path().wstring() : Wide(startIn);
  std::optional<std::wstring> folder = ShowOpenDialog(owner_, FOS_PICKFOLDERS, FOS_PATHMUSTEXIST, start);
  if (!folder) return std::nullopt;
  std::error_code error;
  std::filesystem::create_directories(*folder, error);
  if (!std::filesystem::is_directory(*folder, error)) return std::nullopt;
  return Narrow(*folder);
}

}  // namespace zv
