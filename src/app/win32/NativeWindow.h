#pragma once

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "app/AppSettings.h"
#include "toolkit/PictureFolders.h"
#include "toolkit/SharedPictureFolders.h"
#include "upgrade/ConnectionOpener.h"
#include "upgrade/RunSession.h"
#include "upgrade/UpgradeView.h"

namespace zv {

class Pickers;
class RegistryDefaults;
class ServerDiscovery;
class WindowDialogs;

// The one window on Windows, drawn with the system's own controls: the settings of a run,
// which 开始升级 and 检查 hand to a run session, and the task list, progress bar and status
// line that take the settings' place while the run goes on. The run works on a thread of
// its own; the window only draws what the session delivers on the window's thread.
class NativeWindow : public UpgradeView, public PictureFolders {
 public:
  // The controls, by the names of the original form; a test finds them by these ids.
  enum ControlId : int {
    kEdit1 = 101, kEdit3, kEdit4, kEdit5, kEdit6, kEdit7, kEdit8,
    kSpeedButton1 = 201, kSpeedButton2, kSpeedButton3,
    kBitBtn3 = 301, kCheckButton,
    kListView1 = 401, kProgressBar1, kLabel8,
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
  bool Running() const;
  // The process's message loop: keyboard navigation between the controls, then dispatch.
  static bool TranslateDialogKeys(HWND window, MSG& message);

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  void ProcessMessages() override {}

  void ShowMessage(std::string_view text, std::string_view detail = {}) override;
  bool ConfirmEmptying(std::string_view situation) override;
  SourceChoice ChooseSourceCopy(std::string_view situation) override;
  void ShowTaskPanel() override;
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int row) override;
  void CloseView() override;
  std::optional<std::string> AskSourcePassword(int attempt) override;
  void SourcePasswordAccepted(const std::string& password) override;
  std::string HowToGiveSourcePassword() const override;
  void AdvanceProgress(int steps) override;

  // The picture folder boxes as they stand.
  std::string From() const override;
  std::string To() const override;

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

  HWND Add(const wchar_t* kind, const std::wstring& text, DWORD style, RECT at, int id = 0, Face face = Face::Form,
           bool big = false);
  HWND AddLabel(const wchar_t* text, RECT at) { return Add(L"STATIC", text, SS_LEFT | SS_NOPREFIX, at); }
  HWND AddEdit(int id, RECT at, const wchar_t* text = L"", DWORD style = 0);
  HWND AddFolderButton(int id, RECT at);
  void BuildControls();
  void BuildTaskPanel();
  void ApplyDpi(UINT dpi);
  void MakeFonts(UINT dpi);
  void MakeCheckMark(UINT dpi);
  int Scaled(int pixels) const;

  void OnCommand(int id, int code);
  void FillRegistryDefaults();
  void RebuildServerList();
  void PickSourceFile();
  void PickFolder(HWND edit);
  std::string SourceFolder() const;
  void OfferPictureFolder();
  void StartRun(RunKind kind);
  void DeliverRunEvents();
  void RunEnded(const RunOutcome& outcome);
  void ShowFace(Face face);
  void AskToStop();
  std::string TakeDownStopQuestion();
  bool AskYesNo(const std::string& question);
  void ShowError(const std::string& message);
  // Runs an event handler; an error escaping it goes to the error box and the window stays.
  template <class Handler>
  void Guarded(Handler handler);
  UpgradeSettings ReadSettings() const;
  std::string Text(HWND control) const;
  void SetText(HWND control, std::string_view text);
  void KeepFolders() { liveFolders_.Set(From(), To()); }
  void FillRememberedBoxes();
  void RememberBoxes() const;
  void ShowSettingsAgain();

  ConnectionOpener& opener_;
  AppSettings settings_;
  RegistryDefaults& registry_;
  ServerDiscovery& discovery_;
  Pickers& pickers_;
  WindowDialogs& dialogs_;

  HWND window_ = nullptr;
  bool quitWhenClosed_ = false;
  UINT dpi_ = 96;
  HFONT font_ = nullptr;
  HFONT bigFont_ = nullptr;
  HIMAGELIST ImageList1 = nullptr;
  HICON folderIcon_ = nullptr;
  std::vector<Placed> placed_;

  HWND Edit1 = nullptr, Edit3 = nullptr, Edit4 = nullptr, Edit5 = nullptr, Edit6 = nullptr, Edit7 = nullptr,
       Edit8 = nullptr;
  HWND BitBtn3 = nullptr, CheckButton = nullptr;
  HWND ListView1 = nullptr, ProgressBar1 = nullptr, Label8 = nullptr;

  std::unique_ptr<RunSession> session_;
  bool taskListShown_ = false;
  std::string endText_;  // the run's end message, shown once the run has ended
  std::string endDetail_;
  int delivering_ = 0;  // deliveries under way, one inside the other's box
  bool stopAsked_ = false;
  bool stopQuestionOpen_ = false;
  bool closeWhenEnded_ = false;
  SharedPictureFolders liveFolders_;
};

}  // namespace zv
