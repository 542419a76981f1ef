#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <set>

#include "ModalDialogs.h"
#include "ReportGate.h"
#include "TempDir.h"
#include "TestDatabases.h"
#include "TestTarget.h"
#include "WindowRig.h"
#include "access/AccessConnection.h"
#include "app/qt/QtApplication.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Synthetic23.h"
#include "toolkit/Query.h"
#include "upgrade/StandardOpener.h"
#include "mdbgen/Schema23.h"

class UpgradeRunTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QVERIFY(zv::UseChineseQtTexts(*QCoreApplication::instance())); }
  void cleanup() { qunsetenv("ZVUPGRADE_CONFIG"); }

  // A start writes the boxes into the settings file: the test's own, never the user's.
  void init() {
    folder_ = std::make_unique<TempDir>();
    qputenv("ZVUPGRADE_CONFIG", QByteArray::fromStdString(folder_->File("zvupgrade.ini")));
    rig_ = std::make_unique<WindowRig>();
    rig_->Create().show();
    rig_->Find<QComboBox>("Edit1")->setEditText(QStringLiteral("(local)"));
  }

  void statusLineFitsItsText() {
    rig_->window->ShowStatus("升级：kx_StockOut_Detail");
    auto* label = rig_->Find<QLabel>("Label8");
    QCOMPARE(label->text(), QStringLiteral("升级：kx_StockOut_Detail"));
    QCOMPARE(label->pos(), QPoint(4, 329));
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(label->text()));
  }

  void progressStopsAtItsMaximum() {
    rig_->window->SetProgress(0, 3);
    for (int i = 0; i < 5; ++i) rig_->window->StepProgress();
    auto* bar = rig_->Find<QProgressBar>("ProgressBar1");
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    rig_->window->SetProgress(1, 160);
    QCOMPARE(bar->value(), 1);
    QCOMPARE(bar->maximum(), 160);
  }

  void taskPanelAndRows() {
    CapturingWindow& window = *rig_->window;
    window.ShowTaskPanel();
    QVERIFY(rig_->Find<QWidget>("Panel1")->isVisible());
    QCOMPARE(rig_->Find<QWidget>("Panel1")->pos(), QPoint(3, 3));
    QVERIFY(!rig_->Find<QPushButton>("BitBtn3")->isEnabled());
    for (const char* caption : {"清空数据表", "建立默认数据", "升级基础资料"}) window.AddTask(caption);
    QCOMPARE(Row(1), QStringList({"建立默认数据", "等待", "0"}));
    QVERIFY(List()->item(1, 0)->icon().isNull());
    window.SetTaskStatus(1, "升级中");
    window.SetTaskElapsed(1, "12秒");
    QCOMPARE(Row(1), QStringList({"建立默认数据", "升级中", "12秒"}));
    window.MarkTaskDone(0);
    window.MarkTaskDone(1);
    QCOMPARE(SelectedRows(), QList<int>({1}));
    QVERIFY(!List()->item(0, 0)->icon().isNull());
  }

  void checkMarkIsGreen() {
    rig_->window->ShowTaskPanel();
    rig_->window->AddTask("清空数据表");
    rig_->window->MarkTaskDone(0);
    QIcon icon = List()->item(0, 0)->icon();
    QImage image = icon.pixmap(16, 16).toImage();
    QCOMPARE(image.size(), QSize(16, 16));
    QColor middle = image.pixelColor(7, 10);
    QVERIFY(middle.green() > 100 && middle.red() < 80 && middle.blue() < 80);
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
  }

  void errorBoxAddsAFullStop_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "no such table" << "no such table.";
    QTest::newRow("full stop") << "done." << "done.";
    QTest::newRow("exclamation mark") << "failed!" << "failed!";
    QTest::newRow("Chinese") << "连接失败！" << "连接失败！.";
    QTest::newRow("empty") << "" << "";
  }

  void errorBoxAddsAFullStop() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    rig_->window->ShowError(message);
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::Critical);
    QCOMPARE(rig_->window->boxes[0].text, shown);
  }

  void messageWithDetail() {
    rig_->window->ShowMessage("升级完毕！", "why");
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(rig_->window->boxes[0].text, QStringLiteral("升级完毕！"));
    QCOMPARE(rig_->window->boxes[0].detail, QStringLiteral("why"));
  }

  void settingsComeFromTheWindow() {
    rig_ = std::make_unique<WindowRig>();
    rig_->settings.sourceDbPassword = "secret";
    rig_->opener.sourceFile = folder_->File("db23.sqlite");
    testdb::MakeProbeSource(rig_->opener.sourceFile);
    rig_->Create().show();
    std::filesystem::create_directories(folder_->File("pic"));
    std::filesystem::create_directories(folder_->File("file"));
    rig_->Find<QComboBox>("Edit1")->setEditText(QStringLiteral("SHOP1\\ZV30"));
    SetText("Edit3", "admin");
    SetText("Edit4", "p;w'd");
    SetText("Edit5", "zv");
    SetText("Edit8", rig_->opener.sourceFile.c_str());
    SetText("Edit6", (folder_->File("pic") + "/").c_str());
    SetText("Edit7", (folder_->File("file") + "/").c_str());
    Start();
    QCOMPARE(rig_->opener.askedSourceFile, rig_->opener.sourceFile);
    QCOMPARE(rig_->opener.askedSourcePassword, std::string("secret"));
    const zv::UpgradeSettings& asked = rig_->opener.askedTarget;
    QCOMPARE(asked.server, std::string("SHOP1\\ZV30"));
    QCOMPARE(asked.login, std::string("admin"));
    QCOMPARE(asked.password, std::string("p;w'd"));
    QCOMPARE(asked.database, std::string("zv"));
    QCOMPARE(asked.picturesFrom, folder_->File("pic") + "/");
    QCOMPARE(asked.picturesTo, folder_->File("file") + "/");
  }

  void invalidSource() {
    std::ofstream(folder_->File("db23.mdb")) << "";  // there, but the opener cannot open it
    SetText("Edit8", folder_->File("db23.mdb").c_str());
    StartExpectingMessage(QStringLiteral("无效的2.3个人版源数据！"));
  }

  void sourceWithoutBaseInfo() {
    rig_->opener.sourceFile = folder_->File("other.sqlite");
    zv::SqliteConnection(rig_->opener.sourceFile, true).RunScript("create table kx_Goods(GoodsNO nvarchar(20));");
    SetText("Edit8", rig_->opener.sourceFile.c_str());
    StartExpectingMessage(QStringLiteral("无效的2.3个人版源数据！"));
  }

  void sourceConnectionFails() {
    UseDatabases(testdb::MakeProbeSource);
    rig_->opener.sourceOpensLeft = 1;
    StartExpectingMessage(QStringLiteral("2.3版本数据库连接失败！\ncannot open the 2.3 file\n下一步：请先关闭2.3程序"));
  }

  void targetConnectionFails() {
    UseDatabases(testdb::MakeProbeSource);
    rig_->opener.targetFile.clear();
    StartExpectingMessage(QStringLiteral("3.0版本数据库连接失败！\ncannot reach the server\n下一步："));
  }

  void fullRun() {
    UseDatabases(testdb::MakeSampleSource, "db23.mdb");
    Start();
    QCOMPARE(List()->rowCount(), 12);
    for (int row = 0; row < 12; ++row) {
      QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("完毕"));
      QVERIFY(List()->item(row, 2)->text().endsWith(QStringLiteral("秒")));
      QVERIFY(!List()->item(row, 0)->icon().isNull());
    }
    QCOMPARE(List()->item(0, 0)->text(), QStringLiteral("清空数据表"));
    QCOMPARE(List()->item(11, 0)->text(), QStringLiteral("升级图片"));
    QCOMPARE(SelectedRows(), QList<int>({11}));
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::NoIcon);
    QString text = rig_->window->boxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("升级完毕！\n\n需要留意：\n")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("\n\n升级报告已保存：") + QString::fromStdString(folder_->File(""))));
    QString report = text.section(QStringLiteral("升级报告已保存："), 1);
    QVERIFY(QFileInfo(report).fileName().startsWith(QStringLiteral("升级报告-")));
    QVERIFY(QFileInfo::exists(report));
    QVERIFY(!rig_->window->isVisible());
  }

  // Where the 2.3 file's folder takes no file, the report goes to the home folder.
  void reportGoesHomeWhenTheSourceFolderTakesNoFile() {
    UseDatabases(testdb::MakeSampleSource, "db23.mdb");
    SetText("Edit8", "/proc/version");  // the opener reads its own file; /proc takes no new file
    QByteArray home = qgetenv("HOME");
    qputenv("HOME", QByteArray::fromStdString(folder_->File("")));
    Start();
    qputenv("HOME", home);
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QString report = rig_->window->boxes[0].text.section(QStringLiteral("升级报告已保存："), 1);
    QCOMPARE(QFileInfo(report).absolutePath(), QFileInfo(QString::fromStdString(folder_->File(""))).absolutePath());
    QVERIFY(QFileInfo::exists(report));
  }

  void picturesGoFromBoxToBoxAndFailedCopiesAreInTheFinalDetail() {
    UseDatabases(testdb::MakeSampleSource, "db23.mdb");
    std::filesystem::create_directories(folder_->File("pic"));
    std::filesystem::create_directories(folder_->File("file"));
    std::ofstream(folder_->File("pic/G001_1.jpg")) << "G001";
    SetText("Edit6", folder_->File("pic").c_str());  // no trailing separator
    SetText("Edit7", (folder_->File("file") + "/").c_str());
    Start();
    QVERIFY(std::filesystem::exists(folder_->File("file/G001_1.jpg")));
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QVERIFY(rig_->window->boxes[0].detail.contains(QStringLiteral("kx_Pic_Path 中有 6 个图片文件未能复制，前 5 个：")));
  }

  // The error shows with the task it stopped in marked 出错; then the settings come back as
  // they were, ready to be changed and started again.
  void failingTaskBringsTheSettingsBack() {
    UseDatabases(testdb::MakeEmptySource);
    // A view in place of a table the reset empties: there, but refusing the delete.
    zv::SqliteConnection(rig_->opener.targetFile)
        .RunScript("drop table G_API_TradeGoods_His; create view G_API_TradeGoods_His as select 1 as RecID where 0;");
    Start();
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::Critical);
    QStringList lines = rig_->window->boxes[0].text.split(u'\n');
    QCOMPARE(lines.size(), 5);
    QVERIFY(lines[0].endsWith(u'.'));
    QCOMPARE(lines[1], QStringLiteral("出错的任务：清空数据表，删除：G_API_TradeGoods_His（共 159 个表，第 2 个）"));
    QVERIFY(lines[2].startsWith(QStringLiteral("下一步：错误在3.0数据库一方，不在2.3的数据中")));
    QVERIFY(lines[2].contains(QStringLiteral("“清空数据表”没有做完")));
    QVERIFY(lines[4].startsWith(QStringLiteral("升级报告已保存：")));
    QVERIFY(QFileInfo::exists(lines[4].section(QStringLiteral("："), 1)));
    QVERIFY(rig_->window->isVisible());
    QVERIFY(rig_->Find<QWidget>("Panel1")->isHidden());
    QVERIFY(rig_->Find<QPushButton>("BitBtn3")->isEnabled());
    QVERIFY(rig_->Find<QPushButton>("CheckButton")->isEnabled());
    QCOMPARE(rig_->Find<QLineEdit>("Edit8")->text(), QString::fromStdString(rig_->opener.sourceFile));
    QCOMPARE(List()->rowCount(), 12);
    QCOMPARE(List()->item(0, 1)->text(), QStringLiteral("出错"));
    for (int row = 1; row < 12; ++row) QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("等待"));
    QVERIFY(SelectedRows().isEmpty());
  }

  // Closing the window while the orders are read asks whether to stop, the run waiting
  // meanwhile; "是" ends the run after the record in hand and names the orders task.
  void closingDuringARunStopsOnYes() {
    SeenBox question = CloseDuringOrders(QMessageBox::Yes);
    QCOMPARE(question.title, QStringLiteral("数据升级"));
    QCOMPARE(question.buttons, QStringList({QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    QCOMPARE(rig_->window->boxes.size(), 1u);
    const QString ending = QStringLiteral(
        "升级已停止：“升级订单资料”未升级完，此前升级的数据已保留在3.0版本数据库中。"
        "3.0版本数据库现在不完整，使用前必须重新升级一次。");
    QVERIFY(rig_->window->boxes[0].text.startsWith(ending + QStringLiteral("\n\n升级报告已保存：")));
    QFile report(rig_->window->boxes[0].text.section(QStringLiteral("升级报告已保存："), 1));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(report.readAll()).contains(QStringLiteral("结果：") + ending));
    for (int row = 0; row < 5; ++row) QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("完毕"));
    QCOMPARE(List()->item(5, 1)->text(), QStringLiteral("已停止"));
    for (int row = 6; row < 12; ++row) QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("等待"));
    QVERIFY(!rig_->window->isVisible());
  }

  // While the orders are read the status line counts them in the owner's words, the time
  // taken shows beside the start buttons, and the orders task's own time stays "0" until it
  // is done.
  void progressCountsTheOrdersWhileTheTaskTimeWaits() {
    UseDatabases(MakeLargerSource, "db23.mdb");
    QString status, taken, ordersTime;
    bool takenShown = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      QString shown = rig_->Find<QLabel>("Label8")->text();
      if (!shown.startsWith(QStringLiteral("升级：kx_Trade（"))) return;
      poll.stop();
      status = shown;
      taken = rig_->Find<QLabel>("ElapsedLabel")->text();
      takenShown = rig_->Find<QLabel>("ElapsedLabel")->isVisible();
      ordersTime = List()->item(5, 2)->text();
    });
    poll.start(1);
    Start();
    static const QRegularExpression counted(QStringLiteral("^升级：kx_Trade（订单 [0-9,]+ / 3,000）$"));
    QVERIFY2(counted.match(status).hasMatch(), qPrintable(status));
    QVERIFY2(taken.startsWith(QStringLiteral("已用时 ")) && taken.endsWith(QStringLiteral("秒")), qPrintable(taken));
    QVERIFY(takenShown);
    QCOMPARE(ordersTime, QStringLiteral("0"));
    QVERIFY(List()->item(5, 2)->text().endsWith(QStringLiteral("秒")));
  }

  // The orders kept are whole: the run ends after the order in hand, which is kept with
  // every goods line it has, and none after it is written.
  void closingDuringOrdersStopsAfterAWholeOrder() {
    CloseDuringOrders(QMessageBox::Yes);
    QVERIFY(rig_->window->boxes.at(0).text.startsWith(QStringLiteral("升级已停止：“升级订单资料”未升级完")));
    int orders = TargetCount("G_Trade_TradeList");
    QVERIFY2(orders < kLargerOrders, qPrintable(QString::number(orders)));
    QCOMPARE(TargetCount("G_Trade_GoodsList"), SourceLinesOfFirstOrders(orders));
  }

  // The question stood open for three seconds while the run waited; the task's seconds
  // leave them out.
  void closingDuringARunGoesOnOnNo() {
    CloseDuringOrders(QMessageBox::No, 3000);
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QVERIFY(rig_->window->boxes[0].text.startsWith(QStringLiteral("升级完毕！\n\n")));
    QVERIFY(rig_->window->boxes[0].text.contains(QStringLiteral("\n\n升级报告已保存：")));
    QCOMPARE(TargetCount("G_Trade_TradeList"), kLargerOrders);
    for (int row = 0; row < 12; ++row) {
      QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("完毕"));
      QVERIFY2(List()->item(row, 2)->text().chopped(1).toInt() < 3, qPrintable(List()->item(row, 2)->text()));
    }
    QVERIFY(!rig_->window->isVisible());
  }

  // Closing the window while the report is written asks whether to stop; the run ends
  // meanwhile. The question goes as the end message comes, which says why, so that an
  // answer meant for the question finds nothing left to stop.
  void closingWhileTheReportIsWrittenTakesTheQuestionDown_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("ending");
    QTest::addColumn<bool>("windowStays");
    QTest::newRow("upgrade, 否") << "BitBtn3" << int(QMessageBox::No) << QStringLiteral("升级完毕！") << false;
    QTest::newRow("check, 是") << "CheckButton" << int(QMessageBox::Yes) << QStringLiteral("检查完毕！") << true;
  }

  void closingWhileTheReportIsWrittenTakesTheQuestionDown() {
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QString, ending);
    QFETCH(bool, windowStays);
    ReportGate gate;
    gate.Hold();
    GatedOpener gated(gate);
    rig_ = std::make_unique<WindowRig>();
    rig_->otherOpener = &gated;
    rig_->Create().show();
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), folder_->File("db23.mdb"));
    testdb::MakeTarget(folder_->File("zv30.sqlite"));
    rig_->Find<QComboBox>("Edit1")->setEditText(QString::fromStdString("sqlite:" + folder_->File("zv30.sqlite")));
    SetText("Edit8", folder_->File("db23.mdb").c_str());
    QString question;
    bool questionOutlivedTheEnd = false;
    QTimer whenReported, afterTheEnd;
    connect(&whenReported, &QTimer::timeout, [&] {
      if (!gate.Reached()) return;
      whenReported.stop();
      WhenShown<QMessageBox>([&](QMessageBox& box) {
        question = box.text();
        QPointer<QMessageBox> open = &box;
        connect(&afterTheEnd, &QTimer::timeout, [&, open] {
          if (rig_->window->boxes.empty()) return;
          afterTheEnd.stop();
          questionOutlivedTheEnd = open && open->isVisible();
          if (questionOutlivedTheEnd) Click(open->button(static_cast<QMessageBox::StandardButton>(answer)));
        });
        afterTheEnd.start(1);
        gate.Open();
      });
      rig_->window->close();
    });
    whenReported.start(1);
    Start(button.toLatin1().constData());
    QVERIFY(question.startsWith(QStringLiteral("数据升级正在进行中，要停止吗？")));
    QVERIFY(!questionOutlivedTheEnd);
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QString text = rig_->window->boxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("升级已经结束，无需停止。\n\n") + ending), qPrintable(text));
    QVERIFY(QFileInfo::exists(text.section(QStringLiteral("升级报告已保存："), 1)));
    for (int row = 0; row < 12; ++row) QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("完毕"));
    QTRY_COMPARE(rig_->window->isVisible(), windowStays);
    rig_.reset();
  }

  // A 3.0 database holding orders and goods is emptied only when the user says 是; 否, the
  // default, leaves it as it was, says so with what to do next, and leaves the window ready
  // to start again.
  void aTargetWithDataIsEmptiedOnlyOnYes_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("no") << int(QMessageBox::No);
    QTest::newRow("yes") << int(QMessageBox::Yes);
  }

  void aTargetWithDataIsEmptiedOnlyOnYes() {
    QFETCH(int, answer);
    UseDatabases(testdb::MakeSampleSource, "db23.mdb");
    SetText("Edit5", "zvra30");
    zv::SqliteConnection(rig_->opener.targetFile)
        .RunScript("insert into G_Trade_TradeList (TradeID, TradeNO) values (7, 'T7');"
                   "insert into G_Goods_GoodsList (GoodsID, GoodsNO) values (8, 'OLD');"
                   "insert into G_Goods_GoodsList (GoodsID, GoodsNO) values (9, 'OLD2');");
    QString question;
    bool noIsTheDefault = false;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      question = box.text();
      noIsTheDefault = box.defaultButton() == box.button(QMessageBox::No);
      Click(box.button(static_cast<QMessageBox::StandardButton>(answer)));
    });
    Start();
    // The database box says zvra30, but the run writes the embedded file the server box names.
    QVERIFY(question.startsWith(QStringLiteral("3.0版本数据库“%1”中已有数据：订单 1 条、货品 2 条。")
                                    .arg(QString::fromStdString(rig_->opener.targetFile))));
    QVERIFY(question.contains(QStringLiteral("上次没有完成的升级")));
    QVERIFY(question.endsWith(QStringLiteral("要清空3.0版本数据库并开始升级吗？")));
    QVERIFY(noIsTheDefault);
    if (answer == QMessageBox::No) {
      QCOMPARE(rig_->window->boxes.size(), 1u);
      QStringList said = rig_->window->boxes[0].text.split(u'\n');
      QCOMPARE(said.value(0), QStringLiteral("没有清空，也没有升级：3.0版本数据库什么都没有改动。"));
      QVERIFY2(said.value(1).startsWith(QStringLiteral("下一步：")), qPrintable(said.value(1)));
      QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::NoIcon);
      QCOMPARE(TargetCount("G_Trade_TradeList"), 1);
      QCOMPARE(TargetCount("G_Goods_GoodsList"), 2);
      QVERIFY(rig_->Find<QWidget>("Panel1")->isHidden());
      QVERIFY(rig_->Find<QPushButton>("BitBtn3")->isEnabled());
      QVERIFY(rig_->window->isVisible());
    } else {
      QCOMPARE(TargetCount("G_Trade_TradeList"), 20);
      QCOMPARE(TargetCount("G_Goods_GoodsList"), 13);
      QVERIFY(rig_->window->boxes.at(0).text.startsWith(QStringLiteral("升级完毕！")));
    }
  }

  // The settings' password does not open the 2.3 file: the window asks for the file's own
  // password, asks again after a wrong one, runs with the right one and, on 是, keeps it in
  // the settings file.
  void aWrongSourcePasswordIsAskedForUntilRight() {
    std::ofstream(folder_->File("zvupgrade.ini")) << "RegistryFile=/srv/reg.ini\nSourceDbPassword=pelmur\n";
    UseDatabases(MakeSourceLockedWithVault, "db23.mdb");
    QStringList asked;
    bool hidden = false;
    SeenBox remember;
    WhenShown<QInputDialog>([&](QInputDialog& first) {
      asked << first.labelText();
      first.setTextValue(QStringLiteral("pelmur2"));
      Click(ButtonOf(first, QDialogButtonBox::Ok));
      WhenShown<QInputDialog>([&](QInputDialog& second) {
        asked << second.labelText();
        hidden = second.textEchoMode() == QLineEdit::Password;
        second.setTextValue(QStringLiteral("vault"));
        Click(ButtonOf(second, QDialogButtonBox::Ok));
        Answer(QMessageBox::Yes, remember);
      });
    });
    Start();
    QCOMPARE(asked.size(), 2);
    QVERIFY(asked[0].contains(QStringLiteral("2.3数据文件自己的密码（不是“数据库连接”中的SQL Server密码）")));
    QVERIFY(asked[1].startsWith(QStringLiteral("输入的密码不对，请再输入一次。")));
    QVERIFY(hidden);
    QVERIFY(remember.text.startsWith(QStringLiteral("2.3数据文件的密码正确。")));
    QCOMPARE(rig_->opener.askedSourcePassword, std::string("vault"));
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QVERIFY(rig_->window->boxes[0].text.startsWith(QStringLiteral("升级完毕！")));
    zv::AppSettings kept = zv::AppSettings::LoadFile(folder_->File("zvupgrade.ini"));
    QCOMPARE(kept.sourceDbPassword, std::string("vault"));
    QCOMPARE(kept.registryFile, std::string("/srv/reg.ini"));
    // The password is the owner's alone to read.
    auto perms = std::filesystem::status(folder_->File("zvupgrade.ini")).permissions();
    QCOMPARE(int(perms & std::filesystem::perms::all),
             int(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
  }

  // Without a password given the run does not start, and the message says beside its
  // headline that the password is wrong and what to do, naming the button that was pressed.
  void noSourcePasswordGivenSaysItIsThePassword_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("caption");
    QTest::newRow("开始升级") << "BitBtn3" << QStringLiteral("开始升级");
    QTest::newRow("检查") << "CheckButton" << QStringLiteral("检查");
  }

  void noSourcePasswordGivenSaysItIsThePassword() {
    QFETCH(QString, button);
    QFETCH(QString, caption);
    UseDatabases(MakeSourceLockedWithVault, "db23.mdb");
    QCOMPARE(rig_->Find<QPushButton>(button.toLatin1().constData())->text(), caption);
    WhenShown<QInputDialog>([](QInputDialog& dialog) { Click(ButtonOf(dialog, QDialogButtonBox::Cancel)); });
    StartExpectingMessage(QStringLiteral(
        "无效的2.3个人版源数据！\n"
        "2.3数据文件的数据库密码不对。它是2.3数据文件自己的密码，不是窗口中“密码”框里的SQL Server密码。\n"
        "下一步：再点“%1”，在询问时输入2.3数据文件自己的密码；不知道密码时，请问为您安装2.3版本的人。").arg(caption),
                          button.toLatin1().constData());
  }

  // 检查 tries the whole upgrade into a database of its own: the task list and bar as for an
  // upgrade, then the verdict, the values to correct in the detail and the report's path; the
  // settings come back as they were and the 3.0 database named in them is left alone.
  void checkGivesItsVerdict_data() {
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("passed") << "12" << QStringLiteral("检查完毕！\n检查通过：正式升级可以一次完成。\n检查写入的是临时的内嵌数据库");
    QTest::newRow("not passed") << "12,5"
                                << QStringLiteral("检查完毕！\n检查未通过：有 1 个值会使正式升级停止（见详情）。"
                                                  "请先在2.3中改正它们，再检查一次。\n检查写入的是临时的内嵌数据库");
  }

  void checkGivesItsVerdict() {
    QFETCH(QString, stock);
    QFETCH(QString, verdict);
    zv::StandardOpener standard;
    ShowOpeningThrough(standard);
    zv::mdbgen::JetDatabase sample = zv::mdbgen::MakeSample23();
    zv::mdbgen::JetTable& goods = zv::mdbgen::FindTable(sample, "kx_Goods");
    for (std::size_t i = 0; i < goods.columns.size(); ++i) {
      if (goods.columns[i].name == "Stock") goods.rows.at(1)[i] = stock.toStdString();
    }
    zv::mdbgen::WriteJet4(sample, folder_->File("db23.mdb"));
    testdb::MakeTarget(folder_->File("zv30.sqlite"));
    rig_->Find<QComboBox>("Edit1")->setEditText(QString::fromStdString("sqlite:" + folder_->File("zv30.sqlite")));
    SetText("Edit8", folder_->File("db23.mdb").c_str());
    Start("CheckButton");
    QCOMPARE(rig_->window->boxes.size(), 1u);
    const CapturingWindow::Box& box = rig_->window->boxes[0];
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QVERIFY2(box.text.startsWith(verdict), qPrintable(box.text));
    QString report = box.text.section(QStringLiteral("升级报告已保存："), 1);
    QVERIFY(QFileInfo(report).fileName().startsWith(QStringLiteral("升级检查报告-")));
    QVERIFY(QFileInfo::exists(report));
    QCOMPARE(box.detail.contains(QStringLiteral("Stock 不是数字：\"12,5\"")), stock == "12,5");
    QCOMPARE(List()->rowCount(), 12);
    for (int row = 0; row < 12; ++row) QCOMPARE(List()->item(row, 1)->text(), QStringLiteral("完毕"));
    QVERIFY(rig_->window->isVisible());
    QVERIFY(rig_->Find<QWidget>("Panel1")->isHidden());
    QVERIFY(rig_->Find<QPushButton>("BitBtn3")->isEnabled());
    QVERIFY(rig_->Find<QPushButton>("CheckButton")->isEnabled());
    QCOMPARE(rig_->Find<QLineEdit>("Edit8")->text(), QString::fromStdString(folder_->File("db23.mdb")));
    rig_->opener.targetFile = folder_->File("zv30.sqlite");
    QCOMPARE(TargetCount("G_Goods_GoodsList"), 0);
  }

  // 检查 copies the pictures into a folder of its own, which goes with it: the 3.0 picture
  // folder the window shows is left as it was, however the boxes are filled.
  void checkLeavesTheThreePointZeroPicturesAlone() {
    zv::StandardOpener standard;
    ShowOpeningThrough(standard);
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), folder_->File("db23.mdb"));
    testdb::MakeTarget(folder_->File("zv30.sqlite"));
    std::filesystem::create_directories(folder_->File("pic"));
    std::filesystem::create_directories(folder_->File("file"));
    std::ofstream(folder_->File("pic/G001_1.jpg")) << "G001 new";
    std::ofstream(folder_->File("file/G001_1.jpg")) << "G001 in 3.0";
    rig_->Find<QComboBox>("Edit1")->setEditText(QString::fromStdString("sqlite:" + folder_->File("zv30.sqlite")));
    SetText("Edit8", folder_->File("db23.mdb").c_str());
    SetText("Edit6", (folder_->File("pic") + "/").c_str());
    SetText("Edit7", (folder_->File("file") + "/").c_str());
    Start("CheckButton");
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QVERIFY2(rig_->window->boxes[0].text.startsWith(QStringLiteral("检查完毕！")), qPrintable(rig_->window->boxes[0].text));
    QCOMPARE(QDir(QString::fromStdString(folder_->File("file"))).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("G001_1.jpg")}));
    std::ifstream kept(folder_->File("file/G001_1.jpg"));
    QCOMPARE(std::string(std::istreambuf_iterator<char>(kept), {}), std::string("G001 in 3.0"));
    rig_.reset();
  }

  // The server box takes an ODBC connection string as it takes "sqlite:": the run writes the
  // database the driver reaches, and the report names it without its password.
  void serverBoxTakesAnOdbcConnectionString() {
    zv::StandardOpener standard;
    ShowOpeningThrough(standard);
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSample23(), folder_->File("db23.mdb"));
    rig_->opener.targetFile = folder_->File("zv30.sqlite");
    testdb::MakeTarget(rig_->opener.targetFile);
    std::string connection = SqliteOdbcConnectionString(rig_->opener.targetFile) + ";PWD=secret-pw";
    rig_->Find<QComboBox>("Edit1")->setEditText(QString::fromStdString("odbc:" + connection));
    SetText("Edit8", folder_->File("db23.mdb").c_str());
    Start();
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QString text = rig_->window->boxes[0].text;
    QVERIFY2(text.startsWith(QStringLiteral("升级完毕！\n\n需要留意：\n")), qPrintable(text));
    QCOMPARE(TargetCount("G_Goods_GoodsList"), 13);
    std::ifstream file(text.section(QStringLiteral("升级报告已保存："), 1).toStdString(), std::ios::binary);
    std::string report((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QVERIFY2(report.find("ODBC Driver=SQLite3;") != std::string::npos, report.c_str());
    QVERIFY2(report.find(";PWD=***") != std::string::npos, report.c_str());
    QVERIFY2(report.find("secret-pw") == std::string::npos, report.c_str());
  }

  // The boxes of a start, but not the passwords, fill the window the next time it opens; the
  // settings file stays the owner's alone.
  void boxesAreRememberedForTheNextStart() {
    rig_ = std::make_unique<WindowRig>();
    rig_->settings = zv::AppSettings::Load();
    rig_->Create().show();
    const std::pair<const char*, const char*> boxes[] = {
        {"Edit3", "admin"}, {"Edit5", "zv30shop"}, {"Edit8", "/srv/2.3/db23.mdb"}, {"Edit6", "/srv/pic/"},
        {"Edit7", "/srv/file/"}};
    rig_->Find<QComboBox>("Edit1")->setEditText(QStringLiteral("SHOP1"));
    for (auto [edit, text] : boxes) SetText(edit, text);
    SetText("Edit4", "secret");
    Start();
    rig_ = std::make_unique<WindowRig>();
    rig_->settings = zv::AppSettings::Load();
    rig_->Create().show();
    QCOMPARE(rig_->Find<QComboBox>("Edit1")->currentText(), QStringLiteral("SHOP1"));
    for (auto [edit, text] : boxes) QCOMPARE(rig_->Find<QLineEdit>(edit)->text(), QString::fromUtf8(text));
    QCOMPARE(rig_->Find<QLineEdit>("Edit4")->text(), QString());
    std::ifstream file(folder_->File("zvupgrade.ini"));
    std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QVERIFY2(kept.find("secret") == std::string::npos, kept.c_str());
    auto perms = std::filesystem::status(folder_->File("zvupgrade.ini")).permissions();
    QCOMPARE(int(perms & std::filesystem::perms::all),
             int(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write));
  }

  // An ODBC connection string in the server box is remembered with its password masked, to
  // be typed again as the password box is.
  void anOdbcPasswordIsNotRemembered() {
    rig_ = std::make_unique<WindowRig>();
    rig_->settings = zv::AppSettings::Load();
    rig_->Create().show();
    rig_->Find<QComboBox>("Edit1")->setEditText(QStringLiteral("odbc:DSN=zv30;UID=sa;PWD=secret"));
    Start();
    rig_ = std::make_unique<WindowRig>();
    rig_->settings = zv::AppSettings::Load();
    rig_->Create().show();
    QCOMPARE(rig_->Find<QComboBox>("Edit1")->currentText(), QStringLiteral("odbc:DSN=zv30;UID=sa;PWD=***"));
    std::ifstream file(folder_->File("zvupgrade.ini"));
    std::string kept((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    QVERIFY2(kept.find("secret") == std::string::npos, kept.c_str());
  }

  // Each start check that fails says why in a message of its own, its headline first and
  // the cause on the next line; nothing is written, no report is left, and the window
  // stays ready for another start.
  void startChecksRefuseWithOneMessageEach_data() {
    QTest::addColumn<QString>("source");  // the 2.3 box; "{dir}/" is the test's folder
    QTest::addColumn<QString>("target");  // the embedded 3.0 file the server box names; "" leaves the box empty
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("headline");
    QTest::addColumn<QString>("cause");
    const QString sample = QStringLiteral("{dir}/db23.mdb"), target = QStringLiteral("{dir}/zv30.sqlite");
    const QString invalid = QStringLiteral("无效的2.3个人版源数据！");
    QTest::newRow("no 2.3 file") << QString() << target << QString() << QString() << invalid
                                 << QStringLiteral("请先选择2.3数据文件：“源数据（2.3版本数据库位置）”是空的。");
    QTest::newRow("missing 2.3 file") << QStringLiteral("{dir}/missing.mdb") << target << QString() << QString() << invalid
                                      << QStringLiteral("找不到2.3数据文件“{dir}/missing.mdb”：没有这个文件。");
    QTest::newRow("no Access file") << QStringLiteral("{dir}/notes.mdb") << target << QString() << QString() << invalid
                                    << QStringLiteral("这不是2.3的数据库文件：“{dir}/notes.mdb”不是Access数据库。");
    QTest::newRow("no server") << sample << QString() << QString() << QString()
                               << QStringLiteral("3.0版本数据库连接失败！") << QStringLiteral("没有填写数据库服务器。");
    QTest::newRow("3.0 picture folder alone") << sample << target << QString() << QStringLiteral("{dir}/")
                                              << QStringLiteral("货品图片的文件夹只给出了一个，升级没有开始！")
                                              << QStringLiteral("给出了3.0版的图片文件夹，没有给出2.3版的。");
    QTest::newRow("2.3 picture folder alone") << sample << target << QStringLiteral("{dir}/") << QString()
                                              << QStringLiteral("货品图片的文件夹只给出了一个，升级没有开始！")
                                              << QStringLiteral("给出了2.3版的图片文件夹，没有给出3.0版的。");
    QTest::newRow("missing 2.3 picture folder") << sample << target << QStringLiteral("{dir}/pic/") << QStringLiteral("{dir}/")
                                                << QStringLiteral("2.3版的图片文件夹不存在，升级没有开始！")
                                                << QStringLiteral("找不到文件夹“{dir}/pic/”。");
    QTest::newRow("no 3.0 tables") << sample << QStringLiteral("{dir}/other.sqlite") << QString() << QString()
                                   << QStringLiteral("3.0版本数据库不完整，升级没有开始！")
                                   << QStringLiteral("“{dir}/other.sqlite”缺少升级要用的表或列（共 162 处）：它不是完整的3.0数据库。什么都没有改动。");
  }

  void startChecksRefuseWithOneMessageEach() {
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, headline);
    QFETCH(QString, cause);
    UseDatabases(testdb::MakeSampleSource, "db23.mdb");
    std::ofstream(folder_->File("notes.mdb")) << "orders: 20000\n";
    zv::SqliteConnection(folder_->File("other.sqlite"), true).RunScript("create table Orders (ID integer primary key);");
    auto inFolder = [&](QString text) { return text.replace(QStringLiteral("{dir}/"), QString::fromStdString(folder_->File(""))); };
    if (source.endsWith(QStringLiteral("notes.mdb"))) rig_->opener.sourceFile = inFolder(source).toStdString();
    const std::string fresh = rig_->opener.targetFile;
    if (!target.isEmpty()) rig_->opener.targetFile = inFolder(target).toStdString();
    SetText("Edit8", inFolder(source).toUtf8().constData());
    rig_->Find<QComboBox>("Edit1")->setEditText(target.isEmpty() ? QString() : QStringLiteral("sqlite:") + inFolder(target));
    SetText("Edit6", inFolder(from).toUtf8().constData());
    SetText("Edit7", inFolder(to).toUtf8().constData());
    Start();
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QStringList lines = rig_->window->boxes[0].text.split(u'\n');
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], headline);
    QCOMPARE(lines[1], inFolder(cause));
    QVERIFY(lines[2].startsWith(QStringLiteral("下一步：")));
    QVERIFY(!lines[2].contains(QStringLiteral("2.3中改正")));
    QVERIFY(rig_->Find<QWidget>("Panel1")->isHidden());
    QVERIFY(rig_->Find<QPushButton>("BitBtn3")->isEnabled());
    QCOMPARE(List()->rowCount(), 0);
    QCOMPARE(QDir(QString::fromStdString(folder_->File(""))).entryList({QStringLiteral("*报告*")}), QStringList());
    rig_->opener.targetFile = fresh;
    QCOMPARE(TargetCount("G_Cfg_WareHouseList"), 0);
  }

  void closingAfterAFailedTaskAsksNothing() {
    UseDatabases(testdb::MakeEmptySource);
    // A view in place of a table the reset empties: there, but refusing the delete.
    zv::SqliteConnection(rig_->opener.targetFile)
        .RunScript("drop table G_API_TradeGoods_His; create view G_API_TradeGoods_His as select 1 as RecID where 0;");
    Start();
    rig_->window->close();
    QVERIFY(!rig_->window->isVisible());
  }

 private:
  // Runs a larger file and closes the window once the orders are read, answering the
  // question with `answer` once it has stood open `answerAfterMs`; returns the question as shown.
  SeenBox CloseDuringOrders(QMessageBox::StandardButton answer, int answerAfterMs = 0) {
    UseDatabases(MakeLargerSource, "db23.mdb");
    SeenBox question;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      // As soon as the orders show: the run goes on meanwhile, as far as the window lags.
      if (!rig_->Find<QLabel>("Label8")->text().startsWith(QStringLiteral("升级：kx_Trade"))) return;
      poll.stop();
      WhenShown<QMessageBox>([answer, answerAfterMs, &question](QMessageBox& box) {
        question = Seen(box);
        QTimer::singleShot(answerAfterMs, &box, [&box, answer] { Click(box.button(answer)); });
      });
      rig_->window->close();
    });
    poll.start(1);
    Start();
    return question;
  }

  static void MakeSourceLockedWithVault(const std::string& path) {
    zv::mdbgen::JetDatabase locked = zv::mdbgen::MakeSample23();
    locked.password = "vault";
    zv::mdbgen::WriteJet4(locked, path);
  }

  // Enough orders that reading them takes many times the window's wait between deliveries.
  static constexpr int kLargerOrders = 3000;
  static void MakeLargerSource(const std::string& path) {
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSynthetic23(kLargerOrders), path);
  }

  // The goods lines of the first `orders` orders of the 2.3 file, in the order the run reads them.
  int SourceLinesOfFirstOrders(int orders) const {
    zv::AccessConnection source(rig_->opener.sourceFile, "pelmur");
    zv::Query read(source);
    read.SetSql("select * from kx_Trade");
    std::set<std::string> firstOrders;
    for (read.Open(); static_cast<int>(firstOrders.size()) < orders; read.Next()) {
      firstOrders.insert(read.FieldByName("ID").AsString());
    }
    read.Close();
    read.SetSql("select * from kx_TradeGoods");
    int lines = 0;
    for (read.Open(); !read.Eof(); read.Next()) lines += firstOrders.count(read.FieldByName("TradeID").AsString());
    return lines;
  }

  int TargetCount(const char* table) const {
    zv::SqliteConnection target(rig_->opener.targetFile);
    zv::Query count(target);
    count.SetSql(std::string("select count(*) as n from ") + table);
    count.Open();
    return std::stoi(count.FieldByName("n").AsString());
  }

  QTableWidget* List() const { return rig_->Find<QTableWidget>("ListView1"); }

  QStringList Row(int row) const {
    QStringList texts;
    for (int column = 0; column < 3; ++column) texts << List()->item(row, column)->text();
    return texts;
  }

  QList<int> SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : List()->selectionModel()->selectedRows()) rows << index.row();
    return rows;
  }

  // A fresh window whose runs open their databases as the program does, through `opener`.
  void ShowOpeningThrough(zv::StandardOpener& opener) {
    rig_ = std::make_unique<WindowRig>();
    rig_->otherOpener = &opener;
    rig_->Create().show();
  }

  void SetText(const char* edit, const char* text) { rig_->Find<QLineEdit>(edit)->setText(QString::fromUtf8(text)); }

  void UseDatabases(void (*makeSource)(const std::string&), const char* sourceName = "db23.sqlite") {
    rig_->opener.sourceFile = folder_->File(sourceName);
    rig_->opener.targetFile = folder_->File("zv30.sqlite");
    makeSource(rig_->opener.sourceFile);
    testdb::MakeTarget(rig_->opener.targetFile);
    SetText("Edit8", rig_->opener.sourceFile.c_str());
    rig_->Find<QComboBox>("Edit1")->setEditText(QString::fromStdString("sqlite:" + rig_->opener.targetFile));
  }

  // Clicks a start button and waits for the run on its own thread to end.
  void Start(const char* button = "BitBtn3") {
    QTest::mouseClick(rig_->Find<QPushButton>(button), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!rig_->window->RunGoingOn(), 120000);
  }

  // A failed start (by `button`): its message with the cause and the next step (`message`
  // opens it), and the window still takes input.
  void StartExpectingMessage(const QString& message, const char* button = "BitBtn3") {
    Start(button);
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::NoIcon);
    QVERIFY2(rig_->window->boxes[0].text.startsWith(message), qPrintable(rig_->window->boxes[0].text));
    QVERIFY2(rig_->window->boxes[0].text.contains(QStringLiteral("\n下一步：")), qPrintable(rig_->window->boxes[0].text));
    QVERIFY(rig_->Find<QWidget>("Panel1")->isHidden());
    QVERIFY(rig_->Find<QPushButton>("BitBtn3")->isEnabled());
    QCOMPARE(List()->rowCount(), 0);
    QVERIFY(rig_->window->isVisible());
  }

  std::unique_ptr<TempDir> folder_;
  std::unique_ptr<WindowRig> rig_;
};

QTEST_MAIN(UpgradeRunTest)
#include "UpgradeRunTest.moc"
