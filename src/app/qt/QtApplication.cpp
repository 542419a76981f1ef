/*
 * Starts the desktop window under Qt: one function switches Qt's own texts to Chinese, the other
 * builds the application, the settings and the helpers, and runs the event loop until the window
 * is gone.
 */
#include "app/qt/QtApplication.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/AppSettings.h"
#include "app/FormTexts.h"
#include "app/IniRegistryDefaults.h"
#include "app/RunWindow.h"
#include "app/qt/BrowserDiscovery.h"
#include "app/qt/DialogPickers.h"
#include "app/qt/MainWindow.h"
#include "upgrade/StandardOpener.h"

namespace zv {

bool UseChineseQtTexts(QCoreApplication& application) {
  QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
  auto* translator = new QTranslator(&application);
  bool loaded =
      translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  return loaded && QCoreApplication::installTranslator(translator);
}

int RunWindow(int argc, char** argv) {
  // Comes first, since translators and widgets need an application object. The locals are
  // destroyed in reverse order, so the window goes before the helpers it was given by reference.
  QApplication application(argc, argv);
  UseChineseQtTexts(application);
  QApplication::setApplicationName(QString::fromUtf8(kProgramTitle));
  AppSettings settings = AppSettings::Load();
  IniRegistryDefaults registry(settings.registryFile);
  BrowserDiscovery discovery;
  DialogPickers pickers;
  StandardOpener opener;
  TForm2 window(opener, settings, registry, discovery, pickers);
  window.show();
  return QApplication::exec();
}

}  // namespace zv
