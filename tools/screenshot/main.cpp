// zvscreenshot OUT_DIR: renders the window offscreen, at the scale QT_SCALE_FACTOR gives
// (1 when unset), into OUT_DIR/window-STATE-PERCENT.png, STATE being
//   before  the settings as the user meets them,
//   during  the task list while the goods of the bundled 2.3 sample are upgraded,
//   after   the end message "升级完毕！" over the finished task list,
//   error   the error message of a run stopped by a 2.3 value, over the task marked 出错,
//   check   the verdict of 检查 on that 2.3 file, with its detail opened.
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
#include "JetWriter.h"
#include "app/qt/QtApplication.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Schema23.h"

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
      for (QAbstractButton* button : box->buttons()) {
        if (box->buttonRole(button) == QMessageBox::ActionRole) button->click();  // 显示详情...
      }
      Save(WithBox(grab(), box->grab()), boxPicture.toLatin1().constData());
      box->accept();
    });
    TForm2::ShowBox(icon, text, detail);
  }
};

// The bundled sample, or with a goods record whose stock is no number: a run stops at it.
void WriteSample(const std::string& path, bool faulty) {
  zv::mdbgen::JetDatabase sample = zv::mdbgen::MakeSample23();
  zv::mdbgen::JetTable& goods = zv::mdbgen::FindTable(sample, "kx_Goods");
  for (std::size_t i = 0; faulty && i < goods.columns.size(); ++i) {
    if (goods.columns[i].name == "Stock") goods.rows.at(1)[i] = std::string("12,5");
  }
  zv::mdbgen::WriteJet4(sample, path);
}

struct Shop {
  TempDir folder;
  WindowRig rig;

  explicit Shop(bool faulty = false) {
    rig.registry.sourceFile = "C:\\Program Files\\Zentrova\\db23.mdb";
    rig.opener.sourceFile = folder.File("db23.mdb");
    rig.opener.targetFile = folder.File("zv30.sqlite");
    WriteSample(rig.opener.sourceFile, faulty);
    testdb::MakeTarget(rig.opener.targetFile);
    // The start checks look for the file the window names: on Linux, one file of that name.
    std::ofstream(folder.File(*rig.registry.sourceFile));
  }
};

void SetServer(QWidget& window) {
  window.findChild<QComboBox*>(QStringLiteral("Edit1"))->setEditText(QStringLiteral("(local)"));
}

// Runs the window's upgrade or check from its button, from the 2.3 file of `shop`, and
// saves the box it ends with as `state`; true when it did.
bool RunAndSave(Shop& shop, const QDir& out, const QString& suffix, const char* button, const char* state) {
  // The run's report goes beside the 2.3 file the window names, a bare Windows path here.
  QDir::setCurrent(QString::fromStdString(shop.folder.File("")));
  ScreenshotWindow window(shop.rig.opener, shop.rig.settings, shop.rig.registry, shop.rig.discovery, shop.rig.pickers);
  window.out = out;
  window.suffix = suffix;
  window.duringSaved = true;
  window.show();
  SetServer(window);
  window.boxPicture = QString::fromLatin1(state);
  window.findChild<QAbstractButton*>(QString::fromLatin1(button))->click();
  while (window.RunGoingOn()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  if (window.saved != 1) std::cerr << state << ": the run ended with: " << window.shownText.toStdString() << "\n";
  return window.saved == 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zvscreenshot OUT_DIR\n";
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window keeps its boxes at each start: in a settings file of its own.
  TempDir settings;
  qputenv("ZVUPGRADE_CONFIG", QByteArray::fromStdString(settings.File("zvupgrade.ini")));
  QApplication application(argc, argv);
  zv::UseChineseQtTexts(application);
  QDir out(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
  if (!out.mkpath(QStringLiteral("."))) {
    std::cerr << "cannot write to " << argv[1] << "\n";
    return 1;
  }
  QString suffix = QString::number(std::lround(qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1")).toDouble() * 100));

  Shop shop;
  QDir::setCurrent(QString::fromStdString(shop.folder.File("")));
  ScreenshotWindow window(shop.rig.opener, shop.rig.settings, shop.rig.registry, shop.rig.discovery, shop.rig.pickers);
  window.out = out;
  window.suffix = suffix;
  window.show();
  SetServer(window);
  window.Save(window.grab(), "before");
  window.boxPicture = QStringLiteral("after");
  window.findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))->click();
  while (window.RunGoingOn()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  bool done = window.shownText.startsWith(QStringLiteral("升级完毕！"));
  if (!done) std::cerr << "the run ended with: " << window.shownText.toStdString() << "\n";

  Shop faulty(true), checked(true);
  bool error = RunAndSave(faulty, out, suffix, "BitBtn3", "error");
  bool check = RunAndSave(checked, out, suffix, "CheckButton", "check");
  return done && window.saved == 3 && error && check ? 0 : 1;
}
