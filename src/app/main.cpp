#include <iostream>

#include "app/terminal/CommandLine.h"
#include "app/RunWindow.h"
#include "platform/ConsoleOutput.h"
#include "platform/GraphicalDisplay.h"
#include "platform/ProgramArguments.h"

// Without arguments the tool opens its window; with arguments it runs a terminal command.
int main(int argc, char** argv) {
  if (argc > 1) {
    zv::platform::CommandConsole console;
    return zv::RunCommandLine(zv::platform::ProgramArguments(argc, argv), std::cout, std::cerr);
  }
  if (!zv::HasGraphicalDisplay()) {
    std::cerr << "错误：升级窗口需要图形显示环境，这里没有（未设置 DISPLAY）。\n"
                 "没有图形显示时请在终端升级：zvupgrade run，用法见 zvupgrade --help。\n";
    return 2;
  }
  return zv::RunWindow(argc, argv);
}
