#pragma once

class QCoreApplication;

namespace zv {

// Makes Qt's own texts (dialog buttons, file and folder dialogs) Chinese whatever the
// system's locale, as every text of the tool is; false when Qt's Chinese translations are
// not installed, and Qt's texts stay English.
bool UseChineseQtTexts(QCoreApplication& application);

}  // namespace zv
