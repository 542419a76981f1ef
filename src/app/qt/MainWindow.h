#pragma once

#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "app/AppSettings.h"
#include "app/FormFace.h"
#include "app/UpgradeForm.h"
#include "upgrade/ConnectionOpener.h"

class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class QToolButton;

namespace zv {

class Pickers;
class RegistryDefaults;
class ServerComboBox;
class ServerDiscovery;

// The one window, drawn with Qt Widgets: the settings of a run, and the task list, progress
// bar and status line the run reports on. What it does with them is the upgrade form's; the
// window lays out and draws what the form shows and opens the boxes it asks.
class TForm2 : public QWidget, public FormFace {
  Q_OBJECT

 public:
  TForm2(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry, ServerDiscovery& discovery,
         Pickers& pickers, QWidget* parent = nullptr);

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
  // The bar one record further.
  void StepProgress() { AdvanceProgress(1); }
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

  // The form's, reached through its window.
  void ShowMessage(std::string_view text, std::string_view detail = {}) { form_.ShowMessage(text, detail); }
  void ShowError(const QString& message) { form_.ShowError(message.toStdString()); }
  bool RunGoingOn() const { return form_.RunGoingOn(); }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  // Every message and error box of the window opens here, titled "数据升级", with one OK button.
  virtual void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail);

 private:
  void BuildNotes();
  void BuildSourceGroup();
  void BuildConnectionGroup();
  void BuildPicturesGroup();
  void BuildTaskPanel();
  void BuildTaskList();
  void SetTabOrder();
  void ConnectHandlers();
  QLineEdit* Edit(Box box) const;

  UpgradeForm form_;
  bool shownBefore_ = false;
  bool closing_ = false;  // inside the handling of a close
  QPointer<QMessageBox> question_;  // the 是/否 box standing open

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
  QLabel* ElapsedLabel = nullptr;
  QTimer* ticker_ = nullptr;
  std::vector<QPixmap> ImageList1;
};

}  // namespace zv
