/*
 * Builds the upgrade window from widgets at fixed pixel positions and connects them to form_,
 * which holds the behaviour. Control goes both ways: clicks and timer ticks call form_, and form_
 * calls back through the FormFace methods to read boxes, show messages and fill the task panel.
 * The constructor creates the controls first, then lets form_ fill them, then connects the
 * signals. Other threads reach the form through DeliveryWake, which queues the call onto the
 * window's thread. The boxes run message loops of their own, so closing_ and question_ record what
 * is under way while further events arrive.
 */
#include "app/qt/MainWindow.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "app/FormTexts.h"
#include "app/qt/ServerComboBox.h"
#include "upgrade/OutcomeTexts.h"

namespace zv {
namespace {

constexpr int kDetailWidth = 560;
constexpr int kDetailHeight = 240;

// Sized in pixels because the geometry is too; a size in points would vary with the display's
// resolution and could outgrow the boxes.
QFont PixelFont(int pixels) {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(pixels);
  return font;
}

// Passes the length along, since a string_view need not end in a null character.
QString FromUtf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Returns the widget in its own type, so that creating, naming and placing it fit in one
// expression. The geometry counts from the parent's corner, and the parent owns the widget.
template <class Widget>
Widget* Place(Widget* widget, const char* name, QRect geometry) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* title, QRect geometry) {
  return Place(new QGroupBox(FromUtf8(title), parent), name, geometry);
}

void MakeLabel(QWidget* parent, const char* name, std::string_view text, QRect geometry) {
  Place(new QLabel(FromUtf8(text), parent), name, geometry);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, QRect geometry) {
  return Place(new QLineEdit(parent), name, geometry);
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, QRect geometry) {
  QToolButton* button = Place(new QToolButton(parent), name, geometry);
  button->setAutoRaise(true);
  // A click leaves the keyboard focus where it was, in the box being edited.
  button->setFocusPolicy(Qt::NoFocus);
  button->setIcon(button->style()->standardIcon(QStyle::SP_DirOpenIcon));
  return button;
}

QPushButton* MakeStartButton(QWidget* parent, const char* name, const char* text, QRect geometry) {
  QPushButton* button = Place(new QPushButton(FromUtf8(text), parent), name, geometry);
  button->setFont(PixelFont(16));
  return button;
}

// Image 0 of the task list: the green check mark of a finished task.
QPixmap DrawCheckMark() {
  QPixmap pixmap(16, 16);
  // A new pixmap has undefined contents, so it is cleared before drawing.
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

QMessageBox::Icon BoxIcon(FormFace::Icon icon) {
  switch (icon) {
    case FormFace::Icon::Error: return QMessageBox::Critical;
    case FormFace::Icon::Warning: return QMessageBox::Warning;
    case FormFace::Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// QMessageBox fixes its size each time it lays itself out (shown, details opened); after
// that it is let grow again, so that the user can draw it as large as the detail needs.
class ResizableMessageBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  bool event(QEvent* event) override {
    // Taken before the base class handles the event, because its layout overwrites the size. A box
    // drawn at 700x500 and laid out at 600x300 returns to 700x500; one of 600x200 laid out at
    // 600x450 grows to 600x450.
    QSize drawn = size();
    bool handled = QMessageBox::event(event);
    // The size grip is turned on by WidenDetail, so a box without detail keeps the fixed size Qt
    // gives it.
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
  // The widget that lies in the box's own layout: the text area itself or the one around it. It
  // must be allowed to expand too, or the area inside could not grow.
  QWidget* holder = area->parentWidget() == &box ? area : area->parentWidget();
  holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    int row = 0, column = 0, rows = 0, columns = 0;
    int index = grid->indexOf(holder);
    if (index >= 0) {
      grid->getItemPosition(index, &row, &column, &rows, &columns);
      // Gives the extra height to the detail's row. indexOf is -1 when the holder is not in the
      // grid, and then there is no row to stretch.
      grid->setRowStretch(row, 1);
    }
  }
  box.setSizeGripEnabled(true);
}

}  // namespace

// form_ receives the window before any control exists, so it can use the face only once the
// controls below are made. It keeps references to opener, registry and pickers, which must outlive
// the window.
TForm2::TForm2(ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry, ServerDiscovery& discovery,
               Pickers& pickers, QWidget* parent)
    : QWidget(parent), form_(*this, opener, std::move(settings), registry, discovery, pickers) {
  setObjectName(QStringLiteral("TForm2"));
  setWindowTitle(FromUtf8(kWindowCaption));
  // CustomizeWindowHint drops the default title bar buttons; those named here are put back, which
  // leaves out minimise and maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(595, 420);
  setFont(PixelFont(12));
  ImageList1.push_back(DrawCheckMark());
  BuildNotes();
  BuildSourceGroup();
  BuildConnectionGroup();
  BuildPicturesGroup();
  BitBtn3 = MakeStartButton(this, "BitBtn3", kStartButtonCaption, {246, 369, 125, 40});
  CheckButton = MakeStartButton(this, "CheckButton", kCheckButtonCaption, {383, 369, 90, 40});
  CheckButton->setToolTip(FromUtf8(kCheckButtonTip));
  BuildTaskPanel();
  SetTabOrder();
  // Runs before ConnectHandlers, so texts set in Edit6 and Edit7 here do not trigger
  // PictureFoldersChanged through their signals.
  form_.FillBoxes();
  ConnectHandlers();
  // Centres on the screen area free of task bars: with 1920x1080 available from (0, 0), the centre
  // (959, 539) less the window's own (297, 209) gives (662, 330).
  move(screen()->availableGeometry().center() - rect().center());
}

// Labels are placed relative to their group: Label10 at (16, 24) in a group at (16, 13) lies at
// (32, 37) in the window.
void TForm2::BuildNotes() {
  QGroupBox* GroupBox4 = MakeGroup(this, "GroupBox4", kNotesGroup, {16, 13, 561, 100});
  MakeLabel(GroupBox4, "Label10", kNotes[0], {16, 24, 468, 12});
  MakeLabel(GroupBox4, "Label9", kNotes[1], {16, 49, 240, 12});
  MakeLabel(GroupBox4, "Label13", kNotes[2], {16, 75, 360, 12});
}

void TForm2::BuildSourceGroup() {
  QGroupBox* GroupBox3 = MakeGroup(this, "GroupBox3", kSourceGroup, {16, 119, 561, 56});
  Edit8 = MakeEdit(GroupBox3, "Edit8", {20, 22, 302, 20});
  SpeedButton3 = MakeSpeedButton(GroupBox3, "SpeedButton3", {328, 21, 23, 22});
}

void TForm2::BuildConnectionGroup() {
  QGroupBox* GroupBox1 = MakeGroup(this, "GroupBox1", kConnectionGroup, {16, 181, 561, 86});
  MakeLabel(GroupBox1, "Label1", kServerLabel, {20, 30, 84, 12});
  Edit1 = Place(new ServerComboBox(GroupBox1), "Edit1", {105, 26, 95, 20});
  MakeLabel(GroupBox1, "Label3", kLoginLabel, {214, 30, 48, 12});
  Edit3 = MakeEdit(GroupBox1, "Edit3", {261, 26, 95, 20});
  MakeLabel(GroupBox1, "Label4", kPasswordLabel, {372, 30, 36, 12});
  Edit4 = MakeEdit(GroupBox1, "Edit4", {407, 26, 95, 20});
  Edit4->setEchoMode(QLineEdit::Password);
  Edit4->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));  // "*"
  MakeLabel(GroupBox1, "Label5", kDatabaseLabel, {14, 59, 90, 12});
  Edit5 = MakeEdit(GroupBox1, "Edit5", {105, 55, 95, 20});
  MakeLabel(GroupBox1, "LabelWindowsLogin", WindowsLoginHint(), {214, 59, 330, 12});
}

void TForm2::BuildPicturesGroup() {
  QGroupBox* GroupBox2 = MakeGroup(this, "GroupBox2", kPicturesGroup, {16, 271, 561, 85});
  MakeLabel(GroupBox2, "Label6", kPicturesFromLabel, {16, 28, 66, 12});
  Edit6 = MakeEdit(GroupBox2, "Edit6", {80, 24, 253, 20});
  SpeedButton1 = MakeSpeedButton(GroupBox2, "SpeedButton1", {336, 24, 23, 22});
  MakeLabel(GroupBox2, "Label11", kPicturesFromHint, {365, 28, 180, 12});
  MakeLabel(GroupBox2, "Label7", kPicturesToLabel, {16, 57, 66, 12});
  Edit7 = MakeEdit(GroupBox2, "Edit7", {80, 53, 253, 20});
  SpeedButton2 = MakeSpeedButton(GroupBox2, "SpeedButton2", {336, 52, 23, 22});
  MakeLabel(GroupBox2, "Label14", kPicturesToHint, {365, 57, 168, 12});
}

// During a run the panel takes the place of every settings group, down to the start
// button: no half-covered box shows between the task list, the bar and the status line.
void TForm2::BuildTaskPanel() {
  // Made after the groups and therefore stacked above them. It ends at y = 363, just above the
  // start buttons at 369.
  Panel1 = Place(new QFrame(this), "Panel1", {3, 3, 589, 360});
  Panel1->setFrameShape(QFrame::NoFrame);
  Panel1->setAutoFillBackground(true);  // covers the settings behind it
  Panel1->hide();
  BuildTaskList();
  ProgressBar1 = Place(new QProgressBar(Panel1), "ProgressBar1", {4, 306, 581, 17});
  ProgressBar1->setTextVisible(false);
  ProgressBar1->setValue(0);
  // Two lines of the panel's width: a long status wraps instead of running off the edge.
  Label8 = Place(new QLabel(FromUtf8(kNoStatusYet), Panel1), "Label8", {4, 329, 581, 28});
  Label8->setWordWrap(true);
  Label8->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The time taken, beside the start buttons, which the panel leaves free.
  ElapsedLabel = Place(new QLabel(this), "ElapsedLabel", {16, 381, 222, 16});
  // A child of the window and not of Panel1, so it has to be shown and hidden separately in
  // ShowTaskPanel and ShowSettings.
  ElapsedLabel->hide();
  // Created stopped; TickEachSecond starts it.
  ticker_ = new QTimer(this);
  ticker_->setInterval(1000);
}

void TForm2::BuildTaskList() {
  // Columns 0, 1 and 2 hold caption, status and time; AddTask and the setters below rely on these
  // numbers.
  ListView1 = Place(new QTableWidget(0, 3, Panel1), "ListView1", {0, 0, 589, 300});
  QStringList captions;
  for (const char* caption : kTaskColumns) captions << FromUtf8(caption);
  ListView1->setHorizontalHeaderLabels(captions);
  for (int column = 0; int width : {220, 120, 120}) ListView1->setColumnWidth(column++, width);
  ListView1->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  ListView1->horizontalHeader()->setHighlightSections(false);
  ListView1->verticalHeader()->hide();
  // Leaves room for the 16-pixel check mark.
  ListView1->verticalHeader()->setDefaultSectionSize(18);
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setIconSize(QSize(16, 16));
  ListView1->setWordWrap(false);
  ListView1->setToolTip(FromUtf8(kTaskListTip));
  ListView1->setPalette(TaskListPalette(ListView1->palette()));
}

void TForm2::SetTabOrder() {
  // Needs all the controls to exist. The start buttons come right after the connection boxes, and
  // Edit8 comes last although it stands near the top.
  QWidget* order[] = {Edit1, Edit3, Edit4, Edit5, BitBtn3, CheckButton, Edit6, Edit7, Edit8};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void TForm2::ConnectHandlers() {
  connect(Edit1, &ServerComboBox::droppingDown, this, [this] { form_.ServerListDropsDown(); });
  connect(SpeedButton3, &QToolButton::clicked, this, [this] { form_.PickSourceFile(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { form_.PickFolder(Box::PicturesFrom); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { form_.PickFolder(Box::PicturesTo); });
  connect(BitBtn3, &QPushButton::clicked, this, [this] { form_.Start(RunKind::Upgrade); });
  connect(CheckButton, &QPushButton::clicked, this, [this] { form_.Start(RunKind::Check); });
  connect(ticker_, &QTimer::timeout, this, [this] { form_.Tick(); });
  // textChanged also fires for texts set by code, so a folder entered through SetText is reported
  // like a typed one.
  for (QLineEdit* folder : {Edit6, Edit7}) {
    connect(folder, &QLineEdit::textChanged, this, [this] { form_.PictureFoldersChanged(); });
  }
}

// Null for Server, whose control is a combo box; Text and SetText handle that box before they call
// this.
QLineEdit* TForm2::Edit(Box box) const {
  switch (box) {
    case Box::Login: return Edit3;
    case Box::Password: return Edit4;
    case Box::Database: return Edit5;
    case Box::SourceFile: return Edit8;
    case Box::PicturesFrom: return Edit6;
    case Box::PicturesTo: return Edit7;
    case Box::Server: break;
  }
  return nullptr;
}

std::string TForm2::Text(Box box) const {
  return (box == Box::Server ? Edit1->currentText() : Edit(box)->text()).toStdString();
}

void TForm2::SetServerList(const std::vector<std::string>& names, bool searching) {
  Edit1->ShowList(names, searching);
}

void TForm2::SetText(Box box, std::string_view text) {
  if (box == Box::Server) return Edit1->setEditText(FromUtf8(text));
  Edit(box)->setText(FromUtf8(text));
}

void TForm2::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_) return;
  // Set before the call, so that a show event arriving during it cannot start the filling again.
  shownBefore_ = true;
  form_.FillRegistryDefaults();
}

void TForm2::closeEvent(QCloseEvent* event) {
  // Covers the whole of MayClose, whose question runs its own message loop in which CloseWindow
  // may be called. The guard resets the flag on an exception too.
  closing_ = true;
  auto closed = qScopeGuard([this] { closing_ = false; });
  event->setAccepted(form_.MayClose());
}

// Inside the handling of a close (under the question whether to stop), Qt ignores another
// close: this one waits until that handling is over.
void TForm2::CloseWindow() {
  // The queued close() passes through closeEvent again, so MayClose is asked anew.
  if (closing_) return (void)QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
  close();
}

std::function<void()> TForm2::DeliveryWake() {
  // The returned function may be called from another thread, because it only posts to the window's
  // thread. Even on that thread DeliverEvents runs later, not inside the caller. The function
  // holds a bare pointer, so the window must outlive its use.
  return [this] { QMetaObject::invokeMethod(this, [this] { form_.DeliverEvents(); }, Qt::QueuedConnection); };
}

void TForm2::Message(Icon icon, const std::string& text, const std::string& detail) {
  ShowBox(BoxIcon(icon), FromUtf8(text), FromUtf8(detail));
}

void TForm2::ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail) {
  ResizableMessageBox box(icon, FromUtf8(kProgramTitle), text, QMessageBox::Ok, this);
  if (!detail.isEmpty()) {
    // Creates the text area that WidenDetail looks for, so it has to come first.
    box.setDetailedText(detail);
    WidenDetail(box);
  }
  box.exec();
}

bool TForm2::YesNo(const std::string& question) {
  QMessageBox box(QMessageBox::Question, FromUtf8(kProgramTitle), FromUtf8(question),
                  QMessageBox::Yes | QMessageBox::No, this);
  // Enter answers No, as does closing the box.
  box.setDefaultButton(QMessageBox::No);
  // Questions can nest: while B is open over A, question_ points to B, and the guard puts A back
  // when B ends. The guard is destroyed before the box, so question_ never points to a dead one.
  QPointer<QMessageBox> outer = std::exchange(question_, &box);
  auto answered = qScopeGuard([this, outer] { question_ = outer; });
  return box.exec() == QMessageBox::Yes;
}

void TForm2::TakeDownQuestion() {
  // Ends the box's exec() so that YesNo returns false, as if the user had declined. Message boxes
  // and the password dialog are not registered here and stay open.
  if (question_) question_->done(QMessageBox::No);
}

std::optional<std::string> TForm2::Password(const std::string& prompt) {
  QInputDialog dialog(this);
  dialog.setObjectName(QStringLiteral("SourcePasswordDialog"));
  dialog.setWindowTitle(FromUtf8(kProgramTitle));
  dialog.setLabelText(FromUtf8(prompt));
  dialog.setTextEchoMode(QLineEdit::Password);
  dialog.setOkButtonText(FromUtf8(kOkButton));
  dialog.setCancelButtonText(FromUtf8(kCancelButton));
  // Cancelling gives nullopt, while OK on an empty box gives an empty string, so the caller can
  // tell the two apart.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.textValue().toStdString();
}

void TForm2::ClearTaskPanel() {
  // Empties the list so that the next run's tasks count from row 0 again.
  ListView1->setRowCount(0);
  SetProgress(0, 0);
  Label8->setText(FromUtf8(kNoStatusYet));
  ElapsedLabel->clear();
  // Both buttons are disabled before the panel is shown, so a second start cannot be clicked in
  // between.
  BitBtn3->setEnabled(false);
  CheckButton->setEnabled(false);
}

void TForm2::ShowTaskPanel() {
  Panel1->move(3, 3);
  Panel1->show();
  // Lifts the panel above the settings groups. The start buttons lie outside it and stay visible,
  // so they are disabled.
  Panel1->raise();
  ElapsedLabel->show();
  BitBtn3->setEnabled(false);
  CheckButton->setEnabled(false);
}

void TForm2::ShowSettings() {
  Panel1->hide();
  ElapsedLabel->hide();
  // Undoes the disabling in ClearTaskPanel and ShowTaskPanel; without it no further run could be
  // started from the window.
  BitBtn3->setEnabled(true);
  CheckButton->setEnabled(true);
}

void TForm2::ShowStatus(std::string_view text) {
  Label8->setText(FromUtf8(text));
  // Paints at once instead of at the next turn of the message loop, so the text appears even if
  // the window's thread stays busy.
  Label8->repaint();
}

void TForm2::ShowElapsed(std::string_view text) { ElapsedLabel->setText(FromUtf8(text)); }

void TForm2::TickEachSecond(bool on) {
  // The first tick comes a second later; starting a running timer begins its second afresh.
  if (on) return ticker_->start();
  ticker_->stop();
}

void TForm2::SetProgress(int position, int maximum) {
  // Not a busy indicator either.
  ProgressBar1->setRange(0, std::max(maximum, 1));
  // Comes after the range, because QProgressBar ignores a value outside it: 80 of 100 would be
  // lost while the range still ended at 1, as ClearTaskPanel leaves it.
  ProgressBar1->setValue(position);
}

void TForm2::AdvanceProgress(int steps) {
  // Capped for the same reason: from 95 of 100, ten steps end at 100, whereas 105 would be ignored
  // and the bar would stay at 95.
  ProgressBar1->setValue(std::min(ProgressBar1->value() + steps, ProgressBar1->maximum()));
}

void TForm2::AddTask(std::string_view caption) {
  // The count before the insertion is the new row's index, so tasks are numbered from 0 in the
  // order they are added. All three cells get an item, because item() returns null for an empty
  // cell and the setters below use it unchecked; they need a row made here.
  int row = ListView1->rowCount();
  ListView1->insertRow(row);
  ListView1->setItem(row, 0, new QTableWidgetItem(FromUtf8(caption)));
  ListView1->setItem(row, 1, new QTableWidgetItem(FromUtf8(kTaskWaiting)));
  ListView1->setItem(row, 2, new QTableWidgetItem(FromUtf8(kNoTimeYet)));
}

void TForm2::SetTaskStatus(int row, std::string_view status) { ListView1->item(row, 1)->setText(FromUtf8(status)); }

void TForm2::SetTaskElapsed(int row, std::string_view elapsed) { ListView1->item(row, 2)->setText(FromUtf8(elapsed)); }

void TForm2::MarkTaskDone(int row) {
  ListView1->item(row, 0)->setIcon(QIcon(ImageList1[0]));
  // Moves the highlight to the task just finished.
  ListView1->clearSelection();
  ListView1->selectRow(row);
}

}  // namespace zv
