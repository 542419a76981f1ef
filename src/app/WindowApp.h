#pragma once

class QCoreApplication;

namespace zv {

// Starts the window front end: the application "数据升级" with its one window, whose message
// loop runs until the window is closed; returns the process exit code.
int RunWindow(int argc, char** argv);

// Makes Qt's own texts (dialog buttons, file and folder dialogs) Chinese whatever the
// system's locale, as every text of the tool is; false when Qt's Chinese translations are
// not installed, and Qt's texts stay English.
bool UseChineseQtTexts(QCoreApplication& application);

}  // namespace zv
