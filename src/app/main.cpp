#include <cstdlib>
#include <iostream>

#include "app/CommandLine.h"
#include "app/WindowApp.h"

// Without arguments the tool opens its window; with arguments it runs a terminal command.
int main(int argc, char** argv) {
  // The Access reader runs in a forked process; GLib's slice allocator keeps no locks across
  // a fork when it hands every block to malloc, which is fork-safe.
  setenv("G_SLICE", "always-malloc", 0);
  if (argc <= 1) return zv::RunWindow(argc, argv);
  return zv::RunCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
