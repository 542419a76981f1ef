#include "app/qt/MainWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <exception>
#include <filesystem>

#include "app/Pickers.h"
#include "app/RegistryDefaults.h"
#include "app/qt/ServerComboBox.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/OutcomeTexts.h"
#include "upgrade/TargetAddress.h"

namespace zv {
namespace {

const QString kTitle = QStringLiteral("数据升级");
constexpr int kDetailWidth = 560;
constexpr int kDetailHeight = 240;

QFont PixelFont(int pixels) {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(pixels);
  return font;
}

QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

template <class Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const QString& title, QRect geometry) {
  return Place(new QGroupBox(title, parent), name, geometry);
}

void MakeLabel(QWidget* parent, const char* name, const QString& text, QRect geometry) {
  Place(new QLabel(text, parent), name, geometry);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry, const QString& text = {}) {
  return Place(new QLineEdit(text, parent), name, geometry);
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, QRect geometry) {
  QToolButton* button = Place(new QToolButton(parent), name, geometry);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(button->style()->standardIcon(QStyle::SP_DirOpenIcon));
  return button;
}

// Image 0 of the task list: the green check mark of a finished task.
QPixmap DrawCheckMark() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(0, 160, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
  return pixmap;
}

// White, and the selected row stays highlighted when the list has no focus.
QPalette TaskListPalette(QPalette palette) {
  palette.setColor(QPalette::Base, Qt::white);
  for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
    palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
  }
  return palette;
}

// As the standard error box has it: a message whose last character sorts after "." ends
// with a full stop.
QString WithFullStop(const QString& message) { return FromUtf8(zv::WithFullStop(message.toStdString())); }

// QMessageBox fixes its size each time it lays itself out (shown, details opened); after
// that it is let grow again, so that the user can draw it as large as the detail needs.
class ResizableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override {
    QSize drawn = size();
    bool handled = QMessageBox::event(event);
    if (isSizeGripEnabled() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show)) {
      QSize laidOut = size();
      setMinimumSize(laidOut);
      setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
      if (event->type() == QEvent::LayoutRequest) resize(drawn.expandedTo(laidOut));  // as the user drew it
    }
    return handled;
  }
};

// The detail lists names such as "G_Customer_CustomerList.NickName" and file paths: each
// line keeps whole, in an area as wide as the window, scrolled rather than wrapped, that
// grows with the box.
void WidenDetail(QMessageBox& box) {
  auto* area = box.findChild<QTextEdit*>();
  if (!area) return;
  area->setLineWrapMode(QTextEdit::NoWrap);
  area->setMinimumSize(kDetailWidth, kDetailHeight);
  area->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);  // Qt gives it a fixed height
  area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  QWidget* holder = area->parentWidget() == &box ? area : area->parentWidget();
  holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    int row = 0, column = 0, rows = 0, columns = 0;
    int index = grid->indexOf(holder);
    if (index >= 0) {
      grid->getItemPosition(index, &row, &column, &rows, &columns);
      grid->setRowStretch(row, 1);
    }
  }
  box.setSizeGripEnabled(true);
}

}  // namespace

TForm2::TForm2(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry, ServerDiscovery& discovery,
               Pickers& pickers, QWidget* parent)
    : QWidget(parent), opener_(opener), settings_(std::move(settings)), registry_(registry), pickers_(pickers) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(QStringLiteral("数据升级工具 For Zentrova  2.3（个人版）->3.0（企业版）"));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(595, 420);
  setFont(PixelFont(12));
  ImageList1.push_back(DrawCheckMark());
  BuildNotes();
  BuildSourceGroup();
  BuildConnectionGroup(discovery);
  BuildPicturesGroup();
  BitBtn3 = Place(new QPushButton(QStringLiteral("开始升级"), this), "BitBtn3", {246, 369, 125, 40});
  BitBtn3->setFont(PixelFont(16));
  CheckButton = Place(new QPushButton(QStringLiteral("检查"), this), "CheckButton", {383, 369, 90, 40});
  CheckButton->setFont(PixelFont(16));
  CheckButton->setToolTip(QStringLiteral("在一个临时的3.0数据库中试升级，列出会使升级停止的值；不改动任何数据"));
  BuildTaskPanel();
  SetTabOrder();
  FillRememberedBoxes();
  ConnectHandlers();
  move(screen()->availableGeometry().center() - rect().center());
}

void TForm2::BuildNotes() {
  QGroupBox* GroupBox4 = MakeGroup(this, "GroupBox4", QStringLiteral("升级必读"), {16, 13, 561, 100});
  MakeLabel(GroupBox4, "Label10",
            QStringLiteral("*为了提升升级效率，该工具最好在数据库服务器上运行，运行前确保3.0版本正确安装。"),
            {16, 24, 468, 12});
  MakeLabel(GroupBox4, "Label9", QStringLiteral("*打印模板不能升级，需在3.0版本重新设置！"), {16, 49, 240, 12});
  MakeLabel(GroupBox4, "Label13", QStringLiteral("*数据升级存在一些不确定因素，升级后请不要删除2.3版本的数据！"),
            {16, 75, 360, 12});
}

void TForm2::BuildSourceGroup() {
  QGroupBox* GroupBox3 = MakeGroup(this, "GroupBox3", QStringLiteral("源数据（2.3版本数据库位置）"), {16, 119, 561, 56});
  Edit8 = MakeEdit(GroupBox3, "Edit8", {20, 22, 302, 20});
  SpeedButton3 = MakeSpeedButton(GroupBox3, "SpeedButton3", {328, 21, 23, 22});
}

void TForm2::BuildConnectionGroup(ServerDiscovery& discovery) {
  QGroupBox* GroupBox1 = MakeGroup(this, "GroupBox1", QStringLiteral("数据库连接"), {16, 181, 561, 86});
  MakeLabel(GroupBox1, "Label1", QStringLiteral("数据库服务器："), {20, 30, 84, 12});
  Edit1 = Place(new ServerComboBox(discovery, GroupBox1), "Edit1", {105, 26, 95, 20});
  MakeLabel(GroupBox1, "Label3", QStringLiteral("用户名："), {214, 30, 48, 12});
  Edit3 = MakeEdit(GroupBox1, "Edit3", {261, 26, 95, 20}, QStringLiteral("sa"));
  MakeLabel(GroupBox1, "Label4", QStringLiteral("密码："), {372, 30, 36, 12});
  Edit4 = MakeEdit(GroupBox1, "Edit4", {407, 26, 95, 20});
  Edit4->setEchoMode(QLineEdit::Password);
  Edit4->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  MakeLabel(GroupBox1, "Label5", QStringLiteral("3.0版本数据库："), {14, 59, 90, 12});
  Edit5 = MakeEdit(GroupBox1, "Edit5", {105, 55, 95, 20}, QStringLiteral("zvra30"));
  MakeLabel(GroupBox1, "LabelWindowsLogin", FromUtf8(WindowsLoginHint()), {214, 59, 330, 12});
}

void TForm2::BuildPicturesGroup() {
  QGroupBox* GroupBox2 = MakeGroup(this, "GroupBox2", QStringLiteral("货品图片"), {16, 271, 561, 85});
  MakeLabel(GroupBox2, "Label6", QStringLiteral("2.3版路径："), {16, 28, 66, 12});
  Edit6 = MakeEdit(GroupBox2, "Edit6", {80, 24, 253, 20});
  SpeedButton1 = MakeSpeedButton(GroupBox2, "SpeedButton1", {336, 24, 23, 22});
  MakeLabel(GroupBox2, "Label11", QStringLiteral("2.3个人版安装目录下的pic文件夹"), {365, 28, 180, 12});
  MakeLabel(GroupBox2, "Label7", QStringLiteral("3.0版路径："), {16, 57, 66, 12});
  Edit7 = MakeEdit(GroupBox2, "Edit7", {80, 53, 253, 20});
  SpeedButton2 = MakeSpeedButton(GroupBox2, "SpeedButton2", {336, 52, 23, 22});
  MakeLabel(GroupBox2, "Label14", QStringLiteral("应用服务器目录下的file文件夹"), {365, 57, 168, 12});
}

// During a run the panel takes the place of every settings group, down to the start
// button: no half-covered box shows between the task list, the bar and the status line.
void TForm2::BuildTaskPanel() {
  Panel1 = Place(new QFrame(this), "Panel1", {3, 3, 589, 360});
  Panel1->setFrameShape(QFrame::NoFrame);
  Panel1->setAutoFillBackground(true);  // covers the settings behind it
  Panel1->hide();
  BuildTaskList();
  ProgressBar1 = Place(new QProgressBar(Panel1), "ProgressBar1", {4, 306, 581, 17});
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setValue(0);
  // Two lines of the panel's width: a long status wraps instead of running off the edge.
  Label8 = Place(new QLabel(QStringLiteral("..."), Panel1), "Label8", {4, 329, 581, 28});
  Label8->setWordWrap(true);
  Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TForm2::BuildTaskList() {
  ListView1 = Place(new QTableWidget(0, 3, Panel1), "ListView1", {0, 0, 589, 300});
  ListView1->setHorizontalHeaderLabels({QStringLiteral("任务"), QStringLiteral("状态"), QStringLiteral("耗时")});
  for (int column = 0; int width : {220, 120, 120}) ListView1->setColumnWidth(column++, width);
  ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->verticalHeader()->hide();
  ListView1->verticalHeader()->setDefaultSectionSize(18);
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setIconSize(QSize(16, 16));
  ListView1->setWordWrap(false);
  ListView1->setToolTip(QStringLiteral("双击执行采集"));
  ListView1->setPalette(TaskListPalette(ListView1->palette()));
}

void TForm2::SetTabOrder() {
  QWidget* order[] = {Edit1, Edit3, Edit4, Edit5, BitBtn3, CheckButton, Edit6, Edit7, Edit8};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm2::ConnectHandlers() {
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { Guarded([this] { PickSourceFile(); }); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { Guarded([this] { PickFolder(Edit6); }); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { Guarded([this] { PickFolder(Edit7); }); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(RunKind::Upgrade); }); });
  connect(CheckButton, &QPushButton::clicked, this, [this] { Guarded([this] { StartRun(RunKind::Check); }); });
  for (QLineEdit* folder : {Edit6, Edit7}) {
    connect(folder, &QLineEdit::textChanged, this, [this] { liveFolders_.Set(From(), To()); });
  }
}

// The boxes as they were at the last start; the defaults where nothing was remembered.
void TForm2::FillRememberedBoxes() {
  const AppSettings::Boxes& boxes = settings_.boxes;
  if (!boxes.server.empty()) Edit1->setEditText(QString::fromStdString(boxes.server));
  for (auto [edit, text] : {std::pair{Edit3, &boxes.login}, std::pair{Edit5, &boxes.database},
                            std::pair{Edit8, &boxes.sourceFile}, std::pair{Edit6, &boxes.picturesFrom},
                            std::pair{Edit7, &boxes.picturesTo}}) {
    if (!text->empty()) edit->setText(QString::fromStdString(*text));
  }
  liveFolders_.Set(From(), To());
}

// A settings file that cannot be written costs the next start its boxes, not this run.
void TForm2::RememberBoxes() const {
  UpgradeSettings shown = ReadSettings();
  try {
    AppSettings::RememberBoxes({WithSecretsMasked(shown.server), shown.login, shown.database, shown.sourceFile,
                                shown.picturesFrom, shown.picturesTo});
  } catch (const std::exception&) {
  }
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_) return;
  shownBefore_ = true;
  Guarded([this] { FillRegistryDefaults(); });
}

void TForm2::FillRegistryDefaults() {
  if (std::optional<std::string> file = registry_.TakeSourceFile(); file && Edit8->text().isEmpty()) {
    Edit8->setText(QString::fromStdString(*file));
    OfferPictureFolder();
  }
}

// The folder of the 2.3 file named in its box, when that folder exists.
std::string TForm2::SourceFolder() const {
  std::filesystem::path folder = PathFromUtf8(Edit8->text().toStdString()).parent_path();
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error) ? Utf8FromPath(folder) : std::string();
}

// The 2.3 installation keeps its pictures in "pic" beside db23.mdb.
void TForm2::OfferPictureFolder() {
  std::string folder = SourceFolder();
  if (folder.empty() || !Edit6->text().isEmpty()) return;
  std::error_code error;
  std::filesystem::path pictures = PathFromUtf8(folder) / "pic";
  if (!std::filesystem::is_directory(pictures, error)) return;
  Edit6->setText(QDir::toNativeSeparators(QString::fromStdString(Utf8FromPath(pictures))) + QDir::separator());
}

void TForm2::PickSourceFile() {
  std::optional<std::string> file = pickers_.PickSourceFile();
  if (!file) return;
  std::error_code error;
  if (!std::filesystem::is_regular_file(*file, error)) {
    ShowMessage("您要导入的数据不存在！");
    return;
  }
  Edit8->setText(QString::fromStdString(*file));
  OfferPictureFolder();
}

void TForm2::PickFolder(QLineEdit* edit) {
  std::optional<std::string> folder = pickers_.PickFolder(SourceFolder());
  if (folder) edit->setText(QDir::toNativeSeparators(QString::fromStdString(*folder)) + QDir::separator());
}

UpgradeSettings TForm2::ReadSettings() const {
  return {
      .server = Edit1->currentText().toStdString(),
      .login = Edit3->text().toStdString(),
      .password = Edit4->text().toStdString(),
      .database = Edit5->text().toStdString(),
      .sourceFile = Edit8->text().toStdString(),
      .picturesFrom = From(),
      .picturesTo = To(),
      .sourceDbPassword = settings_.sourceDbPassword,
  };
}

std::string TForm2::From() const { return Edit6->text().toStdString(); }

std::string TForm2::To() const { return Edit7->text().toStdString(); }

// The run goes on its own thread: its events come back to this one as queued calls, and the
// report file, the error's place and what to do next come with its end.
void TForm2::StartRun(RunKind kind) {
  RememberBoxes();
  ListView1->setRowCount(0);
  ProgressBar1->setRange(0, 1);
  ProgressBar1->setValue(0);
  Label8->setText(QStringLiteral("..."));
  endText_.clear();
  endDetail_.clear();
  closeAtEnd_ = false;
  stopRequested_ = false;
  BitBtn3->setEnabled(false);  // until the run has ended
  CheckButton->setEnabled(false);
  session_ = std::make_unique<RunSession>(
      *this, opener_,
      [this] { QMetaObject::invokeMethod(this, [this] { DeliverRunEvents(); }, Qt::QueuedConnection); },
      [this](const RunOutcome& outcome) { RunEnded(outcome); });
  session_->LetGoAtEnd(true);
  running_ = true;
  session_->Start(kind, ReadSettings(), &liveFolders_);
}

// A box of the run delivers the events behind it from its own event loop: the session goes
// (letting go of the 3.0 database) only once the outermost delivery is over.
void TForm2::DeliverRunEvents() {
  if (!session_) return;
  ++delivering_;
  auto delivered = qScopeGuard([this] { --delivering_; });
  session_->DeliverEvents();
  delivered.dismiss();
  if (--delivering_ == 0 && !session_->Running()) session_.reset();
}

void TForm2::RunEnded(const RunOutcome& outcome) {
  running_ = false;
  QString noStopNeeded = TakeDownStopQuestion();
  switch (outcome.ending) {
    case RunOutcome::Ending::NotStarted:
      if (!outcome.error.empty()) {
        ShowError(noStopNeeded + QString::fromUtf8(outcome.error));
      } else if (!noStopNeeded.isEmpty()) {
        ShowBox(QMessageBox::NoIcon, QString::fromUtf8(kNoStopNeeded), {});
      }
      return ShowSettingsAgain();
    case RunOutcome::Ending::Failed:
      ShowBox(QMessageBox::Critical, noStopNeeded + FromUtf8(FailureBoxText(outcome)), {});
      return ShowSettingsAgain();
    case RunOutcome::Ending::Stopped:
    case RunOutcome::Ending::Done:
      break;
  }
  if (outcome.kind == RunKind::Check && outcome.ending == RunOutcome::Ending::Done) {
    endText_ = FromUtf8(CheckEndText(outcome));
  }
  ShowBox(QMessageBox::NoIcon, noStopNeeded + endText_, endDetail_);
  if (closeAtEnd_ && outcome.kind == RunKind::Upgrade) {
    // Under the stop question the window is still being closed by the user: Qt ignores a
    // close inside that one, so this one waits until it is over.
    if (!noStopNeeded.isEmpty()) return (void)QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    return (void)close();
  }
  ShowSettingsAgain();
}

void TForm2::ShowSettingsAgain() {
  Panel1->hide();
  BitBtn3->setEnabled(true);
  CheckButton->setEnabled(true);
}

void TForm2::closeEvent(QCloseEvent* event) {
  if (!running_) return QWidget::closeEvent(event);
  event->ignore();
  if (stopRequested_ || stopQuestion_) return;
  // The run waits at its next record while the question stands open.
  session_->PauseForQuestion(true);
  bool stop = AskToStop();
  // The run may have ended while the question stood open, its session gone with it.
  if (!running_) return;
  stopRequested_ = stop;
  if (stopRequested_) session_->RequestStop();
  session_->PauseForQuestion(false);
}

bool TForm2::AskToStop() {
  return AskYesNo(
      QStringLiteral("数据升级正在进行中，要停止吗？\n停止后，已升级的数据会保留，当前任务及之后的任务不再升级。"),
      &stopQuestion_);
}

// A question whether to stop, still open when the run ends, has nothing left to stop: it
// goes, and the run's last box says why before what it says of the end.
QString TForm2::TakeDownStopQuestion() {
  if (!stopQuestion_) return {};
  stopQuestion_->done(QMessageBox::No);
  return QString::fromUtf8(kNoStopNeeded) + QStringLiteral("\n\n");
}

bool TForm2::ConfirmEmptying(std::string_view situation) {
  return AskYesNo(FromUtf8(situation) + QStringLiteral("\n\n要清空3.0版本数据库并开始升级吗？"));
}

bool TForm2::AskYesNo(const QString& question, QPointer<QMessageBox>* open) {
  QMessageBox box(QMessageBox::Question, kTitle, question, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  if (open) *open = &box;
  return box.exec() == QMessageBox::Yes;
}

// The window's 密码 box is the SQL Server's, so the box for the 2.3 file's password says
// whose password it wants.
std::optional<std::string> TForm2::AskSourcePassword(int attempt) {
  QInputDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SourcePasswordDialog"));
  dialog.setWindowTitle(kTitle);
  dialog.setLabelText((attempt > 1 ? QStringLiteral("输入的密码不对，请再输入一次。\n")
                                   : QStringLiteral("2.3数据文件设有数据库密码，设置中的密码打不开它。\n")) +
                      QStringLiteral("请输入2.3数据文件自己的密码（不是“数据库连接”中的SQL Server密码）："));
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setOkButtonText(QStringLiteral("确定"));
  dialog.setCancelButtonText(QStringLiteral("取消"));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

// Kept for the rest of this session; written to the settings only when the user agrees.
void TForm2::SourcePasswordAccepted(const std::string& password) {
  settings_.sourceDbPassword = password;
  if (AskYesNo(QStringLiteral("2.3数据文件的密码正确。\n要把它记在设置中，以后不再询问吗？"))) {
    try {
      AppSettings::RememberSourceDbPassword(password);
    } catch (const std::exception& error) {
      ShowBox(QMessageBox::Warning, QStringLiteral("密码没能记在设置中，下次还会询问：") + QString::fromUtf8(error.what()), {});
    }
  }
}

std::string TForm2::HowToGiveSourcePassword() const {
  return "下一步：再点“开始升级”，在询问时输入2.3数据文件自己的密码；不知道密码时，请问为您安装2.3版本的人。";
}

void TForm2::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(QString::fromUtf8(error.what()));
  }
}

void TForm2::ShowStatus(std::string_view text) {
  Label8->setText(FromUtf8(text));
  Label8->repaint();
}

void TForm2::SetProgress(int position, int maximum) {
  // A bar with nothing to count stays empty instead of turning into a busy indicator.
  ProgressBar1->setRange(0, std::max(maximum, 1));
  ProgressBar1->setValue(position);
}

void TForm2::StepProgress() { AdvanceProgress(1); }

void TForm2::AdvanceProgress(int steps) {
  ProgressBar1->setValue(std::min(ProgressBar1->value() + steps, ProgressBar1->maximum()));
}

// Once the task list shows, a message is the run's last word: it shows when the run has
// ended, with what the end adds to it.
void TForm2::ShowMessage(std::string_view text, std::string_view detail) {
  if (running_ && !Panel1->isHidden()) {
    endText_ = FromUtf8(text);
    endDetail_ = FromUtf8(detail);
    return;
  }
  ShowBox(QMessageBox::NoIcon, FromUtf8(text), FromUtf8(detail));
}

void TForm2::ShowError(const QString& message) { ShowBox(QMessageBox::Critical, WithFullStop(message), {}); }

void TForm2::ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail) {
  ResizableMessageBox box(icon, kTitle, text, QMessageBox::Ok, this);
  if (!detail.isEmpty()) {
    box.setDetailedText(detail);
    WidenDetail(box);
  }
  box.exec();
}

void TForm2::ShowTaskPanel() {
  Panel1->move(3, 3);
  Panel1->show();
  Panel1->raise();
  BitBtn3->setEnabled(false);
  CheckButton->setEnabled(false);
}

void TForm2::AddTask(std::string_view caption) {
  int row = ListView1->rowCount();
  ListView1->insertRow(row);
  ListView1->setItem(row, 0, new QTableWidgetItem(FromUtf8(caption)));
  ListView1->setItem(row, 1, new QTableWidgetItem(QStringLiteral("等待")));
  ListView1->setItem(row, 2, new QTableWidgetItem(QStringLiteral("0")));
}

void TForm2::SetTaskStatus(int row, std::string_view status) { ListView1->item(row, 1)->setText(FromUtf8(status)); }

void TForm2::SetTaskElapsed(int row, std::string_view elapsed) { ListView1->item(row, 2)->setText(FromUtf8(elapsed)); }

void TForm2::MarkTaskDone(int row) {
  ListView1->item(row, 0)->setIcon(QIcon(ImageList1[0]));
  ListView1->clearSelection();
  ListView1->selectRow(row);
}

void TForm2::CloseView() { closeAtEnd_ = true; }

}  // namespace zv
