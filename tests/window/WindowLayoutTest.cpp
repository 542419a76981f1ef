/*
 * Checks the upgrade window before and during a run: frame, control places, texts, fonts, tab
 * order and the task panel. Qt Test calls init before every test function and every data row, so
 * each starts from a window just built and not yet shown. Controls are looked up by object name
 * through the rig, and the two data-driven tests use the row name as that object name. The tests
 * on tab order, on the running panel and on the registry default show the window themselves.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

#include "WindowRig.h"

class WindowLayoutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    rig_ = std::make_unique<WindowRig>();
    rig_->Create();
  }

  void captionAndFrame() {
    CapturingWindow& window = *rig_->window;
    QCOMPARE(window.objectName(), QStringLiteral("TForm2"));
    QCOMPARE(window.windowTitle(), QStringLiteral("数据升级工具 For Zentrova  2.3（个人版）->3.0（企业版）"));
    QCOMPARE(window.size(), QSize(595, 420));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    Qt::WindowFlags flags = window.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  }

  void centredOnTheScreen() {
    CapturingWindow& window = *rig_->window;
    // QRect::center works in whole pixels, so rounding can shift it by one on each axis. An offset
    // of (1, -1) has a Manhattan length of 2 and passes, while (2, 1) gives 3 and fails.
    QPoint offset = window.geometry().center() - window.screen()->availableGeometry().center();
    QVERIFY(offset.manhattanLength() <= 2);
  }

  // Each geometry is relative to the parent, not to the window. Edit8 at (20, 22) inside GroupBox3
  // at (16, 119) therefore sits at (36, 141) in the window.
  void controlPlaces_data() {
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    auto row = [](const char* name, const char* parent, QRect geometry) {
      QTest::newRow(name) << QString::fromLatin1(parent) << geometry;
    };
    row("GroupBox4", "TForm2", {16, 13, 561, 100});
    row("Label10", "GroupBox4", {16, 24, 468, 12});
    row("Label9", "GroupBox4", {16, 49, 240, 12});
    row("Label13", "GroupBox4", {16, 75, 360, 12});
    row("GroupBox3", "TForm2", {16, 119, 561, 56});
    row("Edit8", "GroupBox3", {20, 22, 302, 20});
    row("SpeedButton3", "GroupBox3", {328, 21, 23, 22});
    row("GroupBox1", "TForm2", {16, 181, 561, 86});
    row("Label1", "GroupBox1", {20, 30, 84, 12});
    row("Edit1", "GroupBox1", {105, 26, 95, 20});
    row("Label3", "GroupBox1", {214, 30, 48, 12});
    row("Edit3", "GroupBox1", {261, 26, 95, 20});
    row("Label4", "GroupBox1", {372, 30, 36, 12});
    row("Edit4", "GroupBox1", {407, 26, 95, 20});
    row("Label5", "GroupBox1", {14, 59, 90, 12});
    row("Edit5", "GroupBox1", {105, 55, 95, 20});
    row("GroupBox2", "TForm2", {16, 271, 561, 85});
    row("Label6", "GroupBox2", {16, 28, 66, 12});
    row("Edit6", "GroupBox2", {80, 24, 253, 20});
    row("SpeedButton1", "GroupBox2", {336, 24, 23, 22});
    row("Label11", "GroupBox2", {365, 28, 180, 12});
    row("Label7", "GroupBox2", {16, 57, 66, 12});
    row("Edit7", "GroupBox2", {80, 53, 253, 20});
    row("SpeedButton2", "GroupBox2", {336, 52, 23, 22});
    row("Label14", "GroupBox2", {365, 57, 168, 12});
    row("BitBtn3", "TForm2", {246, 369, 125, 40});
    // Panel1 ends at y = 3 + 360 = 363, below the last settings group (271 + 85 = 356) and above
    // BitBtn3 at 369. Moving one of them must keep this order, or taskPanelTakesTheFormsPlace
    // fails.
    row("Panel1", "TForm2", {3, 3, 589, 360});
    row("ListView1", "Panel1", {0, 0, 589, 300});
    row("ProgressBar1", "Panel1", {4, 306, 581, 17});
    row("Label8", "Panel1", {4, 329, 581, 28});
    // The label ends at x = 16 + 222 = 238, 8 pixels short of BitBtn3 at 246.
    row("ElapsedLabel", "TForm2", {16, 381, 222, 16});
  }

  void controlPlaces() {
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    // Find searches the whole tree below the window, so a control moved to another parent is still
    // found. That is why the parent is compared too: the same geometry under another parent is
    // another place.
    QWidget* control = rig_->Find<QWidget>(QTest::currentDataTag());
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
  }

  void texts_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("GroupBox4") << QStringLiteral("升级必读");
    QTest::newRow("Label10") << QStringLiteral("*为了提升升级效率，该工具最好在数据库服务器上运行，运行前确保3.0版本正确安装。");
    QTest::newRow("Label9") << QStringLiteral("*打印模板不能升级，需在3.0版本重新设置！");
    QTest::newRow("Label13") << QStringLiteral("*数据升级存在一些不确定因素，升级后请不要删除2.3版本的数据！");
    QTest::newRow("GroupBox3") << QStringLiteral("源数据（2.3版本数据库位置）");
    QTest::newRow("GroupBox1") << QStringLiteral("数据库连接");
    QTest::newRow("Label1") << QStringLiteral("数据库服务器：");
    QTest::newRow("Label3") << QStringLiteral("用户名：");
    QTest::newRow("Label4") << QStringLiteral("密码：");
    QTest::newRow("Label5") << QStringLiteral("3.0版本数据库：");
    QTest::newRow("GroupBox2") << QStringLiteral("货品图片");
    QTest::newRow("Label6") << QStringLiteral("2.3版路径：");
    QTest::newRow("Label11") << QStringLiteral("2.3个人版安装目录下的pic文件夹");
    QTest::newRow("Label7") << QStringLiteral("3.0版路径：");
    QTest::newRow("Label14") << QStringLiteral("应用服务器目录下的file文件夹");
    QTest::newRow("BitBtn3") << QStringLiteral("开始升级");
    QTest::newRow("Label8") << QStringLiteral("...");
    QTest::newRow("Edit1") << QString();
    QTest::newRow("Edit3") << QStringLiteral("sa");
    QTest::newRow("Edit4") << QString();
    QTest::newRow("Edit5") << QStringLiteral("zvra30");
    QTest::newRow("Edit6") << QString();
    QTest::newRow("Edit7") << QString();
    QTest::newRow("Edit8") << QString();
  }

  void texts() {
    QFETCH(QString, text);
    QObject* control = rig_->Find<QObject>(QTest::currentDataTag());
    QVERIFY(control);
    // The text sits in a different property for each kind of control: a group box has a title, a
    // combo box such as Edit1 its current text, and labels, line edits and buttons share "text".
    // Reading it by name lets one row format serve them all.
    const char* property = qobject_cast<QGroupBox*>(control)    ? "title"
                           : qobject_cast<QComboBox*>(control) ? "currentText"
                                                               : "text";
    QCOMPARE(control->property(property).toString(), text);
  }

  void passwordIsHidden() {
    auto* edit = rig_->Find<QLineEdit>("Edit4");
    QCOMPARE(edit->echoMode(), QLineEdit::Password);
    QCOMPARE(edit->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, edit), int('*'));
  }

  void fonts() {
    // The search is recursive, so it also returns the widgets Qt makes inside the controls, such
    // as the table's headers. The font has to reach those as well, not just the named controls.
    QList<QWidget*> controls = rig_->window->findChildren<QWidget*>();
    // Without a lower bound the loop below would pass on an empty list.
    QVERIFY(controls.size() > 30);
    for (QWidget* control : controls) {
      bool button = control->objectName() == QStringLiteral("BitBtn3") || control->objectName() == QStringLiteral("CheckButton");
      int pixels = button ? 16 : 12;
      QCOMPARE(control->font().family(), QStringLiteral("WenQuanYi Micro Hei"));
      QCOMPARE(control->font().pixelSize(), pixels);
    }
  }

  void serverBox() {
    auto* box = rig_->Find<QComboBox>("Edit1");
    QVERIFY(box->isEditable());
    QCOMPARE(box->maxVisibleItems(), 20);
    // Qt gives an editable combo box a completer of its own, so this holds only while the window
    // takes it away.
    QVERIFY(!box->completer());
  }

  void pickerButtons() {
    for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
      auto* button = rig_->Find<QToolButton>(name);
      QVERIFY(button->autoRaise());
      // NoFocus keeps the picker buttons out of the Tab chain, which is why tabOrder doesn't list
      // them.
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
      QVERIFY(!button->icon().isNull());
    }
  }

  void tabOrder() {
    CapturingWindow& window = *rig_->window;
    window.show();
    window.activateWindow();
    // QApplication::focusWidget is null while no window of the program is active, so the focus
    // checks have to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    // Edit1 stands at both ends to check that Tab wraps around. The loop checks the focus first
    // and presses Tab afterwards, so ten names give nine checked moves.
    const char* order[] = {"Edit1",       "Edit3", "Edit4", "Edit5", "BitBtn3",
                           "CheckButton", "Edit6", "Edit7", "Edit8", "Edit1"};
    rig_->Find<QWidget>(order[0])->setFocus(Qt::TabFocusReason);
    for (const char* name : order) {
      QCOMPARE(QApplication::focusWidget(), rig_->Find<QWidget>(name));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
  }

  void taskPanelHidden() {
    auto* panel = rig_->Find<QWidget>("Panel1");
    // isHidden tells a widget hidden on its own from one whose window isn't shown yet. The window
    // is still unshown here, so isVisible would be false for every control and prove nothing.
    QVERIFY(panel->isHidden());
    QCOMPARE(rig_->Find<QProgressBar>("ProgressBar1")->value(), 0);
    QVERIFY(rig_->Find<QPushButton>("BitBtn3")->isEnabled());
    QVERIFY(rig_->Find<QPushButton>("CheckButton")->isEnabled());
    QVERIFY(rig_->Find<QLabel>("ElapsedLabel")->isHidden());
  }

  // During a run the panel covers every settings group whole, leaves the start and check
  // buttons and the time taken beside them free, and holds the list, the bar and the status
  // line side by side; a long status wraps inside its line, the longest time taken fits on
  // its own. Run at 100 %, 150 % and 200 % scale.
  void taskPanelTakesTheFormsPlace() {
    CapturingWindow& window = *rig_->window;
    window.show();
    window.ShowTaskPanel();
    window.ShowStatus("清空数据表：G_Trade_TradeList、G_Trade_GoodsList、G_Stock_StockInList、G_Stock_StockOutList……");
    auto* panel = rig_->Find<QWidget>("Panel1");
    // Direct children share the panel's coordinate system, so their geometries can be compared
    // with the panel's without mapping.
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      // ElapsedLabel is skipped while it is hidden; its place is checked below, after ShowElapsed.
      if (control == panel || control->isHidden()) continue;
      bool covered = panel->geometry().contains(control->geometry());
      bool apart = !panel->geometry().intersects(control->geometry());
      bool besidePanel = QStringList{"BitBtn3", "CheckButton", "ElapsedLabel"}.contains(control->objectName());
      QVERIFY2(besidePanel ? apart : covered, qPrintable(control->objectName()));
    }
    QList<QWidget*> parts = {rig_->Find<QWidget>("ListView1"), rig_->Find<QWidget>("ProgressBar1"),
                             rig_->Find<QWidget>("Label8")};
    for (int i = 0; i < parts.size(); ++i) {
      QVERIFY2(panel->rect().contains(parts[i]->geometry()), qPrintable(parts[i]->objectName()));
      // Starting j at i + 1 tests each pair once: list and bar, list and status, bar and status.
      for (int j = i + 1; j < parts.size(); ++j) QVERIFY(!parts[i]->geometry().intersects(parts[j]->geometry()));
    }
    auto* status = rig_->Find<QLabel>("Label8");
    // heightForWidth gives the height the wrapped text needs at the label's own width.
    QVERIFY(status->heightForWidth(status->width()) <= status->height());
    QVERIFY(panel->isVisible() && rig_->Find<QWidget>("BitBtn3")->isVisible());
    window.ShowElapsed("已用时 99小时59分59秒");
    auto* taken = rig_->Find<QLabel>("ElapsedLabel");
    QVERIFY(taken->isVisible());
    QVERIFY(!taken->geometry().intersects(rig_->Find<QWidget>("BitBtn3")->geometry()));
    QVERIFY(taken->fontMetrics().horizontalAdvance(taken->text()) <= taken->width());
    QVERIFY(taken->fontMetrics().height() <= taken->height());
  }

  void taskList() {
    auto* list = rig_->Find<QTableWidget>("ListView1");
    QCOMPARE(list->columnCount(), 3);
    QCOMPARE(list->rowCount(), 0);
    const QString captions[] = {QStringLiteral("任务"), QStringLiteral("状态"), QStringLiteral("耗时")};
    const int widths[] = {220, 120, 120};
    for (int column = 0; column < 3; ++column) {
      QCOMPARE(list->horizontalHeaderItem(column)->text(), captions[column]);
      QCOMPARE(list->columnWidth(column), widths[column]);
    }
    QVERIFY(list->showGrid());
    QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(list->toolTip(), QStringLiteral("双击执行采集"));
    QCOMPARE(list->palette().color(QPalette::Base), QColor(Qt::white));
    // With equal colours the selected row looks the same when the window loses activation.
    QCOMPARE(list->palette().color(QPalette::Inactive, QPalette::Highlight),
             list->palette().color(QPalette::Active, QPalette::Highlight));
  }

  void registryDefaultFilledOnFirstShow() {
    // The stub must hold the path before the window is built, and init has already built one, so
    // the whole rig is replaced.
    rig_ = std::make_unique<WindowRig>();
    rig_->registry.sourceFile = "C:\\db23.mdb";
    CapturingWindow& window = rig_->Create();
    // Construction leaves the field empty and the first show fills it. The second show must not
    // ask the registry again, so the count stays at 1.
    QCOMPARE(rig_->Find<QLineEdit>("Edit8")->text(), QString());
    window.show();
    QCOMPARE(rig_->Find<QLineEdit>("Edit8")->text(), QStringLiteral("C:\\db23.mdb"));
    window.hide();
    window.show();
    QCOMPARE(rig_->registry.calls, 1);
  }

  void noRegistryDefault() {
    rig_->window->show();
    QCOMPARE(rig_->registry.calls, 1);
    QCOMPARE(rig_->Find<QLineEdit>("Edit8")->text(), QString());
  }

 private:
  std::unique_ptr<WindowRig> rig_;
};

// Q_OBJECT is used in a source file here, so the generated moc code has to be included below for
// the class to link.
QTEST_MAIN(WindowLayoutTest)
#include "WindowLayoutTest.moc"
