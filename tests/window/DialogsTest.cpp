/*
 * Drives the Qt file, folder and message dialogs as a user would and checks their Chinese texts,
 * their layout and what the pickers return. The calls that open a dialog block until it is closed,
 * so a test first registers its handlers with WhenShown, Answer or the helpers built on them, and
 * only then calls the picker or ShowMessage. The handlers run inside that call and copy what they
 * see into locals of the test, which are compared after it returns. A handler must also close its
 * dialog, or the call would not come back.
 */
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include <QScrollBar>
#include <QTextEdit>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "ModalDialogs.h"
#include "TempDir.h"
#include "WindowRig.h"
#include "app/qt/DialogPickers.h"
#include "app/qt/QtApplication.h"

namespace {

// What a file or folder dialog showed before the test left it.
struct SeenFileDialog {
  QString directory;
  QString filterLabel;
  QStringList patterns;
  QString acceptText;
  QString cancelText;
};

// Finds the widgets by the object names Qt gives them in its own dialog, so it depends on the
// pickers not using the system's native one. The filter is read twice: as the label the user sees
// and as the patterns the file model really applies. The accept button is the Open button for
// files and folders alike, whatever its text.
SeenFileDialog Seen(QFileDialog& dialog) {
  return {
      .directory = dialog.directory().absolutePath(),
      .filterLabel = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText(),
      .patterns = dialog.findChild<QFileSystemModel*>()->nameFilters(),
      .acceptText = ButtonOf(dialog, QDialogButtonBox::Open)->text(),
      .cancelText = ButtonOf(dialog, QDialogButtonBox::Cancel)->text(),
  };
}

void Type(QFileDialog& dialog, const std::string& name) {
  dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QString::fromStdString(name));
}

// Types the name into the dialog and presses its accept button, recording what it showed.
void TypeAndAccept(const std::string& name, SeenFileDialog& seen) {
  // The handler runs after this function has returned, so the name is copied, as callers pass
  // temporaries, while seen must be a local that outlives the picker call.
  WhenShown<QFileDialog>([name, &seen](QFileDialog& dialog) {
    // Read before the click, which may close the dialog.
    seen = Seen(dialog);
    Type(dialog, name);
    Click(ButtonOf(dialog, QDialogButtonBox::Open));
  });
}

// Leaves the dialog through its cancel button, once the boxes over it are answered.
void CancelWhenBack() {
  WhenShown<QFileDialog>([](QFileDialog& dialog) { Click(ButtonOf(dialog, QDialogButtonBox::Cancel)); });
}

// The texts include their shortcut letters, and the comparison is by position, so 否 has to come
// first.
const QStringList kYesNo{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")};

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs once before the tests; they expect the Chinese button texts loaded here, and QtTest runs
  // none of them if this fails.
  void initTestCase() { QVERIFY(zv::UseChineseQtTexts(*QCoreApplication::instance())); }

  // Runs before each test, so that folders created by one are not found by the next.
  void init() { folder_ = std::make_unique<TempDir>(); }

  void filePickerTakesATypedNameThroughItsOpenButton() {
    // Nothing creates this file: the picker is expected to hand back a typed name without asking
    // that it exist.
    std::string missing = folder_->File("缺少的.mdb");
    SeenFileDialog seen;
    TypeAndAccept(missing, seen);
    std::optional<std::string> picked = zv::DialogPickers().PickSourceFile();
    QCOMPARE(picked, std::optional(missing));
    QCOMPARE(seen.filterLabel, QStringLiteral("2.3数据文件 (*.mdb)"));
    QCOMPARE(seen.patterns, QStringList({QStringLiteral("*.mdb")}));
    QCOMPARE(seen.acceptText, QStringLiteral("打开(&O)"));
    QCOMPARE(seen.cancelText, QStringLiteral("取消"));
  }

  // Whatever the system's language, the file list speaks Chinese, and each column is wide
  // enough for what it shows.
  void fileListSpeaksChineseInFullColumns() {
    std::filesystem::create_directories(folder_->File("pic"));
    // The temporary stream closes at the end of the statement, so the five bytes that "5 字节"
    // stands for are on disk before the dialog opens.
    std::ofstream(folder_->File("db23.mdb")) << "12345";
    QStringList folderRow, fileRow;
    bool columnsFit = false;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
      dialog.setDirectory(QString::fromStdString(folder_->File("")));
      auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
      QAbstractItemModel* model = view->model();
      auto rowOf = [&](const QString& name) {
        QModelIndex root = view->rootIndex();
        for (int row = 0; row < model->rowCount(root); ++row) {
          if (model->index(row, 0, root).data().toString() == name) return row;
        }
        return -1;
      };
      // Polled until it returns true, so it starts afresh each time. Both rows must be listed,
      // then the first four columns of each are read; the first text not narrower than its column
      // ends the reading and leaves the rest for the next round.
      auto read = [&] {
        folderRow.clear();
        fileRow.clear();
        columnsFit = rowOf(QStringLiteral("pic")) >= 0 && rowOf(QStringLiteral("db23.mdb")) >= 0;
        for (auto [name, texts] : {std::pair{QStringLiteral("pic"), &folderRow}, {QStringLiteral("db23.mdb"), &fileRow}}) {
          for (int column = 0; columnsFit && column < 4; ++column) {
            QString text = model->index(rowOf(name), column, view->rootIndex()).data().toString();
            *texts << text;
            columnsFit = view->header()->sectionSize(column) > view->fontMetrics().horizontalAdvance(text);
          }
        }
        return columnsFit;
      };
      // The list fills and its columns follow as Qt's file model gathers the files.
      (void)QTest::qWaitFor(read);
      // Reached after a timeout too: the dialog has to close for the picker to return, and
      // columnsFit carries the failure to the last check.
      Click(ButtonOf(dialog, QDialogButtonBox::Cancel));
    });
    zv::DialogPickers().PickSourceFile();
    // value() gives an empty string for a column that was not read, so an incomplete row fails the
    // comparison instead of indexing past the end.
    QCOMPARE(folderRow.value(2), QStringLiteral("文件夹"));
    QCOMPARE(fileRow.value(1), QStringLiteral("5 字节"));
    // Two Latin letters in a row would betray an English month or AM/PM in the date column; digits
    // and separators pass.
    static const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{2,}"));
    QVERIFY2(!fileRow.value(3).contains(latinWord), qPrintable(fileRow.value(3)));
    QVERIFY2(!folderRow.value(3).isEmpty(), qPrintable(folderRow.join(u'|')));
    QVERIFY(columnsFit);
  }

  void cancelledFilePicker() {
    CancelWhenBack();
    QCOMPARE(zv::DialogPickers().PickSourceFile(), std::nullopt);
  }

  void existingFolderIsChosenWithoutAQuestion() {
    SeenFileDialog seen;
    TypeAndAccept(folder_->File(""), seen);
    std::optional<std::string> picked = zv::DialogPickers().PickFolder("");
    // Compared as QDir, so a closing slash or another spelling of the same path makes no
    // difference.
    QCOMPARE(QDir(QString::fromStdString(picked.value())), QDir(QString::fromStdString(folder_->File(""))));
    QCOMPARE(seen.directory, QDir::currentPath());
    QCOMPARE(seen.acceptText, QStringLiteral("选择(&C)"));
    QCOMPARE(seen.cancelText, QStringLiteral("取消"));
  }

  void folderPickerStartsWhereItIsTold() {
    std::filesystem::create_directories(folder_->File("shop"));
    SeenFileDialog seen;
    WhenShown<QFileDialog>([&seen](QFileDialog& dialog) {
      seen = Seen(dialog);
      Click(ButtonOf(dialog, QDialogButtonBox::Cancel));
    });
    QCOMPARE(zv::DialogPickers().PickFolder(folder_->File("shop")), std::nullopt);
    QCOMPARE(QDir(seen.directory), QDir(QString::fromStdString(folder_->File("shop"))));
  }

  void missingFolderIsCreatedOnYes() {
    // Both levels are missing, so a yes has to create the parent as well.
    std::string typed = folder_->File("新建/pic");
    SeenFileDialog dialog;
    SeenBox question;
    TypeAndAccept(typed, dialog);
    Answer(QMessageBox::Yes, question);
    std::optional<std::string> picked = zv::DialogPickers().PickFolder("");
    QCOMPARE(picked, std::optional(typed));
    QVERIFY(std::filesystem::is_directory(typed));
    QCOMPARE(question.title, QStringLiteral("数据升级"));
    QCOMPARE(question.text, QStringLiteral("文件夹“%1”不存在，要创建它吗？").arg(QString::fromStdString(typed)));
    QCOMPARE(question.buttons, kYesNo);
  }

  void missingFolderOnNoKeepsTheDialogOpen() {
    std::string typed = folder_->File("新建/pic");
    SeenFileDialog dialog;
    SeenBox question;
    TypeAndAccept(typed, dialog);
    Answer(QMessageBox::No, question);
    // After 否 the same folder dialog is still open; only cancelling it lets PickFolder return,
    // with nothing.
    CancelWhenBack();
    QCOMPARE(zv::DialogPickers().PickFolder(""), std::nullopt);
    QCOMPARE(question.buttons, kYesNo);
    QVERIFY(!std::filesystem::exists(folder_->File("新建")));
  }

  void folderThatCannotBeCreatedGivesAMessage() {
    // A plain file stands where the parent folder should be, so creating "file/pic" must fail even
    // after 是.
    std::ofstream(folder_->File("file")) << "x";
    std::string typed = folder_->File("file/pic");
    SeenFileDialog dialog;
    SeenBox question, message;
    TypeAndAccept(typed, dialog);
    Answer(QMessageBox::Yes, question);
    Answer(QMessageBox::Ok, message);
    CancelWhenBack();
    QCOMPARE(zv::DialogPickers().PickFolder(""), std::nullopt);
    QCOMPARE(message.title, QStringLiteral("数据升级"));
    QCOMPARE(message.text,
             QStringLiteral("无法创建文件夹“%1”，请换一个位置或名称。").arg(QString::fromStdString(typed)));
    QCOMPARE(message.buttons, QStringList({QStringLiteral("确定")}));
  }

  void messageBoxWithDetailSpeaksChinese() {
    WindowRig rig;
    zv::TForm2 window(rig.opener, rig.settings, rig.registry, rig.discovery, rig.pickers);
    window.show();
    SeenBox box;
    Answer(QMessageBox::Ok, box);
    window.ShowMessage("升级完毕！", "kx_Goods.Name");
    QCOMPARE(box.title, QStringLiteral("数据升级"));
    QCOMPARE(box.text, QStringLiteral("升级完毕！"));
    QCOMPARE(box.buttons, QStringList({QStringLiteral("显示详情..."), QStringLiteral("确定")}));
  }

  // A long name in the detail stays on one line, in an area wide enough to read it.
  void detailOfAMessageIsWideAndUnwrapped() {
    WindowRig rig;
    zv::TForm2 window(rig.opener, rig.settings, rig.registry, rig.discovery, rig.pickers);
    window.show();
    const QString name = QStringLiteral("  3.0中没有的客户：3 条记录引用（G_Customer_CustomerList.NickName）");
    // The starting values fail the checks below, so a handler that never ran cannot pass for a
    // good result.
    int areaWidth = 0;
    bool wraps = true;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole) Click(button);  // 显示详情...
      }
      auto* area = box.findChild<QTextEdit*>();
      areaWidth = area->width();
      wraps = area->lineWrapMode() != QTextEdit::NoWrap;
      QVERIFY(area->fontMetrics().horizontalAdvance(name) < area->viewport()->width());
      Click(box.button(QMessageBox::Ok));
    });
    window.ShowMessage("升级完毕！", name.toStdString());
    QVERIFY(areaWidth >= 560);
    QVERIFY(!wraps);
  }

  // Drawn larger, the detail box keeps its size and the area shows every line without a
  // scroll bar.
  void detailBoxGrowsToShowEveryLine() {
    WindowRig rig;
    zv::TForm2 window(rig.opener, rig.settings, rig.registry, rig.discovery, rig.pickers);
    window.show();
    QStringList lines;
    for (int line = 1; line <= 30; ++line) lines << QStringLiteral("第 %1 行：kx_Goods 货品编号 G%1").arg(line);
    QSize grown;
    int hiddenLines = -1;
    WhenShown<QMessageBox>([&](QMessageBox& box) {
      for (QAbstractButton* button : box.buttons()) {
        if (box.buttonRole(button) == QMessageBox::ActionRole) Click(button);  // 显示详情...
      }
      // Lets the opened detail area settle, so that the size taken next is the one the resize is
      // measured from.
      QTest::qWait(50);
      auto* area = box.findChild<QTextEdit*>();
      QSize before = box.size();
      box.resize(before + QSize(100, area->fontMetrics().lineSpacing() * 40));
      QTest::qWait(50);
      // A box that snapped back to its own size would show no growth here.
      grown = box.size() - before;
      // A scroll bar whose maximum is 0 has nowhere to go, which means all 30 lines are in view.
      hiddenLines = area->verticalScrollBar()->maximum();
      Click(box.button(QMessageBox::Ok));
    });
    window.ShowMessage("升级完毕！", lines.join(u'\n').toStdString());
    QCOMPARE(grown.width(), 100);
    QVERIFY(grown.height() > 0);
    QCOMPARE(hiddenLines, 0);
  }

 private:
  std::unique_ptr<TempDir> folder_;
};

QTEST_MAIN(DialogsTest)
#include "DialogsTest.moc"
