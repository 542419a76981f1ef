#include <iostream>

#include "app/RunWindow.h"

namespace zv {

// A build without Qt has the terminal commands only.
int RunWindow(int, char**) {
  std::cerr << "错误：这个版本不含升级窗口，请在终端升级，用法见 zvupgrade --help。\n";
  return 2;
}

}  // namespace zv
