#include <windows.h>
#include <objbase.h>

#include "app/AppSettings.h"
#include "app/RunWindow.h"
#include "app/SocketDiscovery.h"
#include "app/win32/NativeWindow.h"
#include "app/win32/ShellPickers.h"
#include "app/win32/SystemRegistryDefaults.h"
#include "app/win32/WindowDialogs.h"
#include "platform/WindowConsole.h"
#include "upgrade/StandardOpener.h"

namespace zv {
namespace {

// COM for the shell's file and folder dialogs, on the window's thread.
class ComApartment {
 public:
  ComApartment() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComApartment() {
    if (started_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool started_;
};

}  // namespace

// The application "数据升级" with its one window, whose message loop runs until the window
// is closed.
int RunWindow(int, char**) {
  platform::LetGoOfConsole();
  ComApartment apartment;
  SystemRegistryDefaults registry;
  SocketDiscovery discovery;
  ShellPickers pickers;
  SystemDialogs dialogs;
  StandardOpener opener;
  NativeWindow window(opener, AppSettings::Load(), registry, discovery, pickers, dialogs);
  pickers.SetOwner(window.Create(SW_SHOWNORMAL, true));
  if (!window.Handle()) return 2;
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (NativeWindow::TranslateDialogKeys(window.Handle(), message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace zv
