#pragma once

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/AppSettings.h"
#include "toolkit/PictureFolders.h"
#include "toolkit/SharedPictureFolders.h"
#include "upgrade/ConnectionOpener.h"
#include "upgrade/RunSession.h"
#include "upgrade/UpgradeView.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QToolButton;

namespace zv {

class Pickers;
class RegistryDefaults;
class ServerComboBox;
class ServerDiscovery;

// The one window: the settings of a run, which its start button (or its check button) hands
// to a run session, and the task list, progress bar and status line the run reports on. The
// run goes on a worker thread; this window only draws what it shows and answers its questions.
class TForm2 : public QWidget, public UpgradeView, public PictureFolders {
  Q_OBJECT

 public:
  TForm2(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry, ServerDiscovery& discovery,
         Pickers& pickers, QWidget* parent = nullptr);

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  void AdvanceProgress(int steps) override;
  // The run's events reach the window through its session; nothing waits here.
  void ProcessMessages() override {}

  void ShowMessage(std::string_view text, std::string_view detail = {}) override;
  bool ConfirmEmptying(std::string_view situation) override;
  void ShowTaskPanel() override;
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int row) override;
  void CloseView() override;
  std::optional<std::string> AskSourcePassword(int attempt) override;
  void SourcePasswordAccepted(const std::string& password) override;
  std::string HowToGiveSourcePassword() const override;

  // The picture folder boxes as they stand, read by the picture task for every picture.
  std::string From() const override;
  std::string To() const override;

  // From a start until the run has ended and its end message was shown.
  bool RunGoingOn() const { return running_; }

  // The standard error box: an error icon and the message.
  void ShowError(const QString& message);

 protected:
  void showEvent(QShowEvent* event) override;
  // During a run the window stays: the user is asked whether to stop the run instead.
  void closeEvent(QCloseEvent* event) override;
  // Every message and error box of the window opens here, titled "数据升级", with one OK button.
  virtual void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail);

 private:
  void BuildNotes();
  void BuildSourceGroup();
  void BuildConnectionGroup(ServerDiscovery& discovery);
  void BuildPicturesGroup();
  void BuildTaskPanel();
  void BuildTaskList();
  void SetTabOrder();
  void ConnectHandlers();

  void FillRegistryDefaults();
  void PickSourceFile();
  void PickFolder(QLineEdit* edit);
  std::string SourceFolder() const;
  void OfferPictureFolder();
  void FillRememberedBoxes();
  void RememberBoxes() const;
  void StartRun(RunKind kind);
  void DeliverRunEvents();
  void RunEnded(const RunOutcome& outcome);
  // After a check or an error: the settings as they were, to be changed and started again.
  void ShowSettingsAgain();
  bool AskToStop();
  QString TakeDownStopQuestion();
  // 否 is the default; `open`, when given, points at the box while it stands open.
  bool AskYesNo(const QString& question, QPointer<QMessageBox>* open = nullptr);
  UpgradeSettings ReadSettings() const;
  // Runs an event handler; an error escaping it goes to the error box and the window stays.
  void Guarded(const std::function<void()>& handler);

  ConnectionOpener& opener_;
  AppSettings settings_;
  RegistryDefaults& registry_;
  Pickers& pickers_;
  bool shownBefore_ = false;
  // The picture folder boxes, for the run to read from its own thread (it ends before these go).
  SharedPictureFolders liveFolders_;
  std::unique_ptr<RunSession> session_;
  int delivering_ = 0;  // nested deliveries of the run's events under way
  bool running_ = false;  // from the start until the run's end message was shown
  bool stopRequested_ = false;
  QPointer<QMessageBox> stopQuestion_;  // while the question whether to stop stands open
  // The run's last word and whether it closes the window, shown once the run has ended.
  QString endText_;
  QString endDetail_;
  bool closeAtEnd_ = false;

  QLineEdit* Edit8 = nullptr;
  QToolButton* SpeedButton3 = nullptr;
  ServerComboBox* Edit1 = nullptr;
  QLineEdit* Edit3 = nullptr;
  QLineEdit* Edit4 = nullptr;
  QLineEdit* Edit5 = nullptr;
  QLineEdit* Edit6 = nullptr;
  QToolButton* SpeedButton1 = nullptr;
  QLineEdit* Edit7 = nullptr;
  QToolButton* SpeedButton2 = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* CheckButton = nullptr;
  QFrame* Panel1 = nullptr;
  QTableWidget* ListView1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QLabel* Label8 = nullptr;
  std::vector<QPixmap> ImageList1;
};

}  // namespace zv
