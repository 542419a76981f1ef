// zvscreenshot OUT_DIR: renders the window offscreen to OUT_DIR/window-before.png (the
// settings as the user meets them) and OUT_DIR/window-after.png (the task list when the
// run of the bundled 2.3 sample into a fresh embedded 3.0 database says "升级完毕！").
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <iostream>

#include "TempDir.h"
#include "TestDatabases.h"
#include "WindowRig.h"

namespace {

// The window whose message box at the end of the run becomes the second picture.
class ScreenshotWindow : public zv::TForm2 {
 public:
  using TForm2::TForm2;
  QString afterFile;
  QString shownText;
  bool saved = false;

 protected:
  void ShowBox(QMessageBox::Icon, const QString& text, const QString&) override {
    shownText = text;
    saved = grab().save(afterFile);
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zvscreenshot OUT_DIR\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QDir out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  TempDir folder;
  // The run's report goes beside the 2.3 file the window names, a bare Windows path here.
  QDir::setCurrent(QString::fromStdString(folder.File("")));
  WindowRig rig;
  rig.registry.sourceFile = "C:\\Program Files\\Zentrova\\db23.mdb";
  rig.opener.sourceFile = folder.File("db23.mdb");
  rig.opener.targetFile = folder.File("zv30.sqlite");
  testdb::MakeSampleSource(rig.opener.sourceFile);
  testdb::MakeTarget(rig.opener.targetFile);
  ScreenshotWindow window(rig.opener, rig.settings, rig.registry, rig.discovery, rig.pickers);
  window.afterFile = out.filePath(QStringLiteral("window-after.png"));
  window.show();
  if (!out.mkpath(QStringLiteral(".")) || !window.grab().save(out.filePath(QStringLiteral("window-before.png")))) {
    std::cerr << "cannot write to " << argv[1] << "\n";
    return 1;
  }
  window.findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))->click();
  bool done = window.shownText.startsWith(QStringLiteral("升级完毕！"));
  if (!done) std::cerr << "the run ended with: " << window.shownText.toStdString() << "\n";
  return window.saved && done ? 0 : 1;
}
