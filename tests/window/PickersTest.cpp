/*
 * Clicks the window's file and folder buttons and compares the edit boxes and the recorded message
 * boxes afterwards. No real dialog opens: a test puts the user's choice into rig_->pickers, and
 * the stub hands it over at the moment of the click. SpeedButton3 fills Edit8 with the 2.3 file,
 * SpeedButton1 and SpeedButton2 fill Edit6 and Edit7 with folders. The window has to be built with
 * Create() before a box or button can be looked up.
 */
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "WindowRig.h"

class PickersTest : public QObject {
  Q_OBJECT

 private slots:
  // QtTest runs this before each test function and each data row, so message boxes and picker
  // choices of one case don't reach the next.
  void init() {
    folder_ = std::make_unique<TempDir>();
    rig_ = std::make_unique<WindowRig>();
  }

  void missingFileGivesAMessage() {
    // The name is never created on disk, so the picker returns a path that leads nowhere; the text
    // already in Edit8 has to survive that.
    rig_->pickers.file = folder_->File("missing.mdb");
    Create();
    Edit("Edit8")->setText(QStringLiteral("C:\\db23.mdb"));
    Click("SpeedButton3");
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::NoIcon);
    QCOMPARE(rig_->window->boxes[0].text, QStringLiteral("您要导入的数据不存在！"));
    QCOMPARE(Edit("Edit8")->text(), QStringLiteral("C:\\db23.mdb"));
  }

  void folderIsNotAFile() {
    // An empty name gives the test folder itself: a path that exists, so checking for mere
    // existence would wrongly accept it.
    rig_->pickers.file = folder_->File("");
    Create();
    Click("SpeedButton3");
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(Edit("Edit8")->text(), QString());
  }

  void existingFileIsTaken() {
    rig_->pickers.file = folder_->File("db23.mdb");
    std::ofstream(*rig_->pickers.file) << "x";
    Create();
    Click("SpeedButton3");
    QVERIFY(rig_->window->boxes.empty());
    QCOMPARE(Edit("Edit8")->text(), QString::fromStdString(*rig_->pickers.file));
  }

  void cancelledFilePickerChangesNothing() {
    // The stub's file is left without a value, which is how a cancelled dialog reports back.
    Create();
    Edit("Edit8")->setText(QStringLiteral("keep"));
    Click("SpeedButton3");
    QVERIFY(rig_->window->boxes.empty());
    QCOMPARE(Edit("Edit8")->text(), QStringLiteral("keep"));
  }

  void failingPickerShowsTheErrorBox() {
    rig_->pickers.fails = true;
    Create();
    Click("SpeedButton3");
    QCOMPARE(rig_->window->boxes.size(), 1u);
    QCOMPARE(rig_->window->boxes[0].icon, QMessageBox::Critical);
    // The stub throws "the dialog failed"; the full stop is added by the error box.
    QCOMPARE(rig_->window->boxes[0].text, QStringLiteral("the dialog failed."));
    QVERIFY(rig_->window->isVisible());
  }

  void foldersEndWithASeparator() {
    rig_->pickers.folder = "/srv/pic";
    Create();
    Click("SpeedButton1");
    QCOMPARE(Edit("Edit6")->text(), QStringLiteral("/srv/pic/"));
    rig_->pickers.folder = "/srv/file";
    Click("SpeedButton2");
    QCOMPARE(Edit("Edit7")->text(), QStringLiteral("/srv/file/"));
  }

  // Once the 2.3 file is chosen, the folder pickers start beside it and its "pic" folder
  // fills the empty 2.3 picture box; a box the user filled keeps what it holds.
  void folderPickersStartBesideThe23File_data() {
    QTest::addColumn<bool>("hasPictures");
    QTest::addColumn<QString>("typed");
    QTest::newRow("pic beside the file") << true << QString();
    QTest::newRow("no pic folder") << false << QString();
    QTest::newRow("box already filled") << true << QStringLiteral("/srv/pic/");
  }

  void folderPickersStartBesideThe23File() {
    QFETCH(bool, hasPictures);
    QFETCH(QString, typed);
    std::filesystem::create_directories(folder_->File("shop"));
    if (hasPictures) std::filesystem::create_directories(folder_->File("shop/pic"));
    rig_->pickers.file = folder_->File("shop/db23.mdb");
    std::ofstream(*rig_->pickers.file) << "x";
    Create();
    Edit("Edit6")->setText(typed);
    Click("SpeedButton3");
    // Only the first row gets the offer: without a "pic" folder the box stays empty, and typed
    // text wins over the offer.
    QString offered = hasPictures ? QString::fromStdString(folder_->File("shop/pic/")) : QString();
    QCOMPARE(Edit("Edit6")->text(), typed.isEmpty() ? offered : typed);
    Click("SpeedButton2");
    // Compared as QDir, so a trailing separator makes no difference.
    QCOMPARE(QDir(QString::fromStdString(rig_->pickers.folderStartedIn)),
             QDir(QString::fromStdString(folder_->File("shop"))));
  }

  void folderPickersStartInTheCurrentFolderWithoutA23File() {
    // A marker value: finding it replaced by an empty string proves that the picker was really
    // called.
    rig_->pickers.folderStartedIn = "unset";
    Create();
    Click("SpeedButton1");
    QCOMPARE(rig_->pickers.folderStartedIn, std::string());
  }

  void cancelledFolderPickerChangesNothing() {
    Create();
    Edit("Edit6")->setText(QStringLiteral("keep"));
    Click("SpeedButton1");
    QCOMPARE(Edit("Edit6")->text(), QStringLiteral("keep"));
  }

 private:
  void Create() { rig_->Create().show(); }
  QLineEdit* Edit(const char* name) const { return rig_->Find<QLineEdit>(name); }
  void Click(const char* button) { QTest::mouseClick(rig_->Find<QToolButton>(button), Qt::LeftButton); }

  std::unique_ptr<TempDir> folder_;
  std::unique_ptr<WindowRig> rig_;
};

QTEST_MAIN(PickersTest)
#include "PickersTest.moc"
