// zvscreenshot OUT_DIR: renders the window offscreen, at the scale QT_SCALE_FACTOR gives
// (1 when unset), into OUT_DIR/window-STATE-PERCENT.png, STATE being
//   before  the settings as the user meets them,
//   during  the task list while the goods of the bundled 2.3 sample are upgraded,
//   after   the end message "升级完毕！" over the finished task list,
//   error   the error message of a run into a 3.0 database that lacks a table.
// A message box is drawn centred over the window, as the user sees it.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>
#include <cmath>
#include <fstream>
#include <iostream>

#include "TempDir.h"
#include "TestDatabases.h"
#include "WindowRig.h"
#include "app/WindowApp.h"
#include "targets/SqliteConnection.h"

namespace {

// The window with its message box, the box centred over the window and framed.
QPixmap WithBox(const QPixmap& window, const QPixmap& box) {
  qreal ratio = window.devicePixelRatio();
  QSize size = window.size().expandedTo(box.size() + QSize(8, 8) * ratio);
  QPixmap canvas(size);
  canvas.setDevicePixelRatio(ratio);
  canvas.fill(Qt::white);
  QPainter painter(&canvas);
  QSizeF area = QSizeF(size) / ratio;
  painter.drawPixmap(QPointF(0, 0), window);
  QPointF corner((area.width() - box.deviceIndependentSize().width()) / 2,
                 (area.height() - box.deviceIndependentSize().height()) / 2);
  painter.drawPixmap(corner, box);
  painter.setPen(QPen(Qt::darkGray, 1));
  painter.drawRect(QRectF(corner, box.deviceIndependentSize()).adjusted(-1, -1, 0, 0));
  return canvas;
}

// The window that saves its pictures as the run goes.
class ScreenshotWindow : public zv::TForm2 {
 public:
  using TForm2::TForm2;
  QDir out;
  QString suffix;
  QString boxPicture;  // the picture the next message box goes into
  QString shownText;
  bool duringSaved = false;
  int saved = 0;

  bool Save(const QPixmap& picture, const char* state) {
    bool done = picture.save(out.filePath(QStringLiteral("window-%1-%2.png").arg(QLatin1String(state), suffix)));
    saved += done;
    return done;
  }

  void ShowStatus(std::string_view text) override {
    TForm2::ShowStatus(text);
    if (duringSaved || text != "升级：kx_Goods") return;
    duringSaved = true;
    Save(grab(), "during");
  }

 protected:
  void ShowBox(QMessageBox::Icon icon, const QString& text, const QString& detail) override {
    shownText = text;
    QTimer::singleShot(100, this, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      Save(WithBox(grab(), box->grab()), boxPicture.toLatin1().constData());
      box->accept();
    });
    TForm2::ShowBox(icon, text, detail);
  }
};

struct Shop {
  TempDir folder;
  WindowRig rig;

  Shop() {
    rig.registry.sourceFile = "C:\\Program Files\\Zentrova\\db23.mdb";
    rig.opener.sourceFile = folder.File("db23.mdb");
    rig.opener.targetFile = folder.File("zv30.sqlite");
    testdb::MakeSampleSource(rig.opener.sourceFile);
    testdb::MakeTarget(rig.opener.targetFile);
    // The start checks look for the file the window names: on Linux, one file of that name.
    std::ofstream(folder.File(*rig.registry.sourceFile));
  }
};

void SetServer(QWidget& window) {
  window.findChild<QComboBox*>(QStringLiteral("Edit1"))->setEditText(QStringLiteral("(local)"));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zvscreenshot OUT_DIR\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  zv::UseChineseQtTexts(application);
  QDir out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  if (!out.mkpath(QStringLiteral("."))) {
    std::cerr << "cannot write to " << argv[1] << "\n";
    return 1;
  }
  QString suffix = QString::number(std::lround(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble() * 100));

  Shop shop;
  // The run's report goes beside the 2.3 file the window names, a bare Windows path here.
  QDir::setCurrent(QString::fromStdString(shop.folder.File("")));
  ScreenshotWindow window(shop.rig.opener, shop.rig.settings, shop.rig.registry, shop.rig.discovery, shop.rig.pickers);
  window.out = out;
  window.suffix = suffix;
  window.show();
  SetServer(window);
  window.Save(window.grab(), "before");
  window.boxPicture = QStringLiteral("after");
  window.findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))->click();
  bool done = window.shownText.startsWith(QStringLiteral("升级完毕！"));
  if (!done) std::cerr << "the run ended with: " << window.shownText.toStdString() << "\n";

  Shop broken;
  zv::SqliteConnection(broken.rig.opener.targetFile).RunScript("drop table G_API_TradeGoods;");
  QDir::setCurrent(QString::fromStdString(broken.folder.File("")));
  ScreenshotWindow failing(broken.rig.opener, broken.rig.settings, broken.rig.registry, broken.rig.discovery,
                           broken.rig.pickers);
  failing.out = out;
  failing.suffix = suffix;
  failing.duringSaved = true;
  failing.show();
  SetServer(failing);
  failing.boxPicture = QStringLiteral("error");
  failing.findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))->click();
  return done && window.saved == 3 && failing.saved == 1 ? 0 : 1;
}
