#include <iostream>

#include "app/CommandLine.h"
#include "app/WindowApp.h"

// Without arguments the tool opens its window; with arguments it runs a terminal command.
int main(int argc, char** argv) {
  if (argc <= 1) return zv::RunWindow(argc, argv);
  return zv::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
