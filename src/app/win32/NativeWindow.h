#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "app/FormFace.h"
#include "app/UpgradeForm.h"
#include "upgrade/ConnectionOpener.h"

namespace zv {

class Pickers;
class RegistryDefaults;
class ServerDiscovery;
class WindowDialogs;

// The one window on Windows, drawn with the system's own controls: the settings of a run,
// and the task list, progress bar and status line that take the settings' place while the
// run goes on. What it does with them is the upgrade form's; the window lays out and draws
// what the form shows, at the monitor's scale, and opens the boxes it asks.
class NativeWindow : public FormFace {
 public:
  // The controls, by the names of the original form; a test finds them by these ids.
  enum ControlId : int {
    kEdit1 = 101, kEdit3, kEdit4, kEdit5, kEdit6, kEdit7, kEdit8,
    kSpeedButton1 = 201, kSpeedButton2, kSpeedButton3,
    kBitBtn3 = 301, kCheckButton,
    kListView1 = 401, kProgressBar1, kLabel8, kElapsedLabel,
  };

  NativeWindow(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry, ServerDiscovery& discovery,
               Pickers& pickers, WindowDialogs& dialogs);
  ~NativeWindow() override;
  NativeWindow(const NativeWindow&) = delete;
  NativeWindow& operator=(const NativeWindow&) = delete;

  // Creates the window centred on the screen and shows it; `quitWhenClosed` ends the
  // thread's message loop when the window goes.
  HWND Create(int showCommand, bool quitWhenClosed);
  HWND Handle() const { return window_; }
  // From a start until the run's end has been shown.
  bool Running() const { return form_.RunGoingOn(); }
  // The process's message loop: keyboard navigation between the controls, then dispatch.
  static bool TranslateDialogKeys(HWND window, MSG& message);

 private:
  // Which face of the window a control belongs to: the settings, the run's progress, or both.
  enum class Face { Form, Progress, Both };
  struct Placed {
    HWND handle;
    RECT at;  // left, top, width, height at 96 dots per inch
    Face face;
    bool big;  // the start buttons' larger font
  };

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

  HWND Add(const wchar_t* kind, std::string_view text, DWORD style, RECT at, int id = 0, Face face = Face::Form,
           bool big = false);
  HWND AddLabel(std::string_view text, RECT at) { return Add(L"STATIC", text, SS_LEFT | SS_NOPREFIX, at); }
  HWND AddEdit(int id, RECT at, DWORD style = 0);
  HWND AddFolderButton(int id, RECT at);
  void BuildControls();
  void BuildTaskPanel();
  void ApplyDpi(UINT dpi);
  void MakeFonts(UINT dpi);
  void MakeCheckMark(UINT dpi);
  int Scaled(int pixels) const;
  void ShowFace(Face face);
  void EnableStart(bool enabled);

  void OnCommand(int id, int code);
  void KeepSearchingSignOutOfTheBox();
  HWND Control(Box box) const;

  std::string Text(Box box) const override;
  void SetText(Box box, std::string_view text) override;
  void SetServerList(const std::vector<std::string>& names, bool searching) override;
  void ClearTaskPanel() override;
  void ShowTaskPanel() override;
  void ShowSettings() override;
  void ShowStatus(std::string_view text) override;
  void ShowElapsed(std::string_view text) override;
  void TickEachSecond(bool on) override;
  void SetProgress(int position, int maximum) override;
  void AdvanceProgress(int steps) override;
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int row) override;
  void Message(Icon icon, const std::string& text, const std::string& detail) override;
  bool YesNo(const std::string& question) override;
  void TakeDownQuestion() override;
  std::optional<std::string> Password(const std::string& prompt) override;
  std::function<void()> DeliveryWake() override;
  void CloseWindow() override;

  WindowDialogs& dialogs_;
  UpgradeForm form_;

  HWND window_ = nullptr;
  bool quitWhenClosed_ = false;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT bigFont_ = nullptr;
  HIMAGELIST ImageList1 = nullptr;
  HICON folderIcon_ = nullptr;
  std::vector<Placed> placed_;
  std::string typedServer_;  // in the server box when its list was last set
  bool searchingShown_ = false;  // the list's last entry is the sign of the search

  HWND Edit1 = nullptr, Edit3 = nullptr, Edit4 = nullptr, Edit5 = nullptr, Edit6 = nullptr, Edit7 = nullptr,
       Edit8 = nullptr;
  HWND BitBtn3 = nullptr, CheckButton = nullptr;
  HWND ListView1 = nullptr, ProgressBar1 = nullptr, Label8 = nullptr, ElapsedLabel = nullptr;
};

}  // namespace zv
