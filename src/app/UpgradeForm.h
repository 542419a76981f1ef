#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "app/AppSettings.h"
#include "app/FormFace.h"
#include "app/ServerSearch.h"
#include "toolkit/SharedPictureFolders.h"
#include "upgrade/ConnectionOpener.h"
#include "upgrade/RunSession.h"
#include "upgrade/UpgradeView.h"

namespace zv {

class Pickers;
class RegistryDefaults;

// The upgrade window's behaviour, whichever toolkit draws it: the boxes filled from the
// settings and the 2.3 installation and kept at each start, the server list searched for on
// a thread of its own, the pickers, a start (or a check) handed to a run session, the run's
// events, progress and end, the question whether to stop, and the 2.3 file's own password.
// The run goes on a worker thread; everything here is called on the window's thread, and an
// error escaping a handler goes to the error box.
class UpgradeForm : public UpgradeView {
 public:
  UpgradeForm(FormFace& face, ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry,
              ServerDiscovery& discovery, Pickers& pickers);

  // The window's handlers.
  // Once its controls are made: the defaults, and the boxes as they were at the last start.
  void FillBoxes();
  // Once it is first shown: the 2.3 file of the installation on this computer.
  void FillRegistryDefaults();
  // The server box drops down: the local names at once, the servers found when the search ends.
  void ServerListDropsDown();
  void PickSourceFile();
  void PickFolder(FormFace::Box box);
  void PictureFoldersChanged();
  void Start(RunKind kind);
  // Called through the face's DeliveryWake: the servers found and the run's events.
  void DeliverEvents();
  // Called about once a second while the face ticks: the time the run has taken so far.
  void Tick();
  // Whether the window may close; during a run the user is asked whether to stop it instead.
  bool MayClose();

  // From a start until the run has ended and its end message was shown.
  bool RunGoingOn() const { return running_; }
  // The standard error box: an error icon and the message.
  void ShowError(const std::string& message);

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  void AdvanceProgress(int steps) override;
  // The run's events reach the form through its session; nothing waits here.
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

 private:
  void Guarded(const std::function<void()>& handler);
  std::string SourceFolder() const;
  void OfferPictureFolder();
  UpgradeSettings ReadSettings() const;
  void RememberBoxes() const;
  void RunEnded(const RunOutcome& outcome);
  void ShowSettingsAgain();
  void ShowStatusLine();
  void AskToStop();
  std::string TakeDownStopQuestion();

  FormFace& face_;
  ConnectionOpener& opener_;
  AppSettings settings_;
  RegistryDefaults& registry_;
  Pickers& pickers_;
  // The picture folder boxes, for the run to read from its own thread (it ends before these go).
  SharedPictureFolders liveFolders_;
  ServerSearch search_;
  std::unique_ptr<RunSession> session_;
  int delivering_ = 0;  // nested deliveries of the run's events under way
  bool running_ = false;  // from the start until the run's end message was shown
  RunKind kind_ = RunKind::Upgrade;  // of the run last started
  bool taskListShown_ = false;
  bool stopRequested_ = false;
  bool stopQuestionOpen_ = false;
  bool emptyingDeclined_ = false;
  // The status line: the run's status, with the count of the bar it goes with.
  std::string status_;
  int position_ = 0;
  int maximum_ = 0;
  std::chrono::steady_clock::time_point tasksStarted_;
  // The run's last word and whether it closes the window, shown once the run has ended.
  std::string endText_;
  std::string endDetail_;
  bool closeAtEnd_ = false;
};

}  // namespace zv
