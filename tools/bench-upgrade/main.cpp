// bench-upgrade --synthetic N [N ...]   (files in /tmp, reused when present)
// bench-upgrade FILE.mdb                (password "pelmur")
// Runs the whole upgrade into a fresh embedded 3.0 database, then copies the rows it wrote
// into a second fresh one with plain prepared inserts in one transaction (the floor), and
// prints the time of each task, rows per second, the ratio to the floor, statements per
// written row and the peak memory of the upgrade. Given several
// scales it also prints each task's time per order against the first scale.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "FloorRun.h"
#include "JetWriter.h"
#include "UpgradeRun.h"
#include "mdbgen/Synthetic23.h"
#include "targets/EmbeddedTarget.h"

namespace {

using bench::FloorFigures;
using bench::UpgradeFigures;

std::string LoadAverage() {
  std::string text;
  std::getline(std::ifstream("/proc/loadavg"), text);
  return text;
}

// Written in a process of its own, so that the upgrade does not start as a copy of a large
// generator.
void Generate(int orders, const std::string& path) {
  if (std::filesystem::exists(path)) {
    std::printf("using %s\n", path.c_str());
    return;
  }
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSynthetic23(orders), path + ".part");
    std::filesystem::rename(path + ".part", path);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("writing " + path + " failed");
  std::printf("wrote %s\n", path.c_str());
}

// The caption padded to `columns` terminal columns: a Chinese character takes two.
std::string Padded(const std::string& caption, int columns) {
  int width = 0;
  for (unsigned char c : caption) {
    if (c < 0x80) width += 1;
    else if (c >= 0xC0) width += 2;
  }
  return caption + std::string(static_cast<std::size_t>(std::max(0, columns - width)), ' ');
}

double PerSecond(double rows, double seconds) { return seconds > 0 ? rows / seconds : 0; }

void PrintTasks(const UpgradeFigures& up, int orders) {
  std::printf("%-20s %9s %9s %12s\n", "task", "wall s", "cpu s", "cpu us/order");
  for (const bench::TaskTime& task : up.Phases()) {
    std::printf("%s %9.3f %9.3f %12.2f\n", Padded(task.caption, 20).c_str(), task.wall, task.cpu,
                orders > 0 ? task.cpu * 1e6 / orders : 0.0);
  }
  std::printf("%-20s %9.3f %9.3f\n", "whole upgrade", up.wall, up.cpu);
}

void PrintComparison(const UpgradeFigures& up, const FloorFigures& floor, std::uintmax_t mdbBytes) {
  double rows = static_cast<double>(floor.rows);
  std::printf("rows written %llu; upgrade %.0f rows/s wall, %.0f rows/s cpu\n", floor.rows, PerSecond(rows, up.wall),
              PerSecond(rows, up.cpu));
  std::printf("floor %.3f s wall, %.3f s cpu: %.0f rows/s wall\n", floor.wall, floor.cpu, PerSecond(rows, floor.wall));
  std::printf("upgrade / floor: %.2f wall, %.2f cpu\n", up.wall / floor.wall, up.cpu / floor.cpu);
  std::printf("statements sent to the target per written row: %.3f (%llu)\n", up.statements / rows, up.statements);
  double mib = 1024.0 * 1024.0;
  double peak = static_cast<double>(up.peakKb) * 1024.0;
  std::printf("peak resident memory: %.1f MiB = %.2f x the .mdb (%.1f MiB)\n", peak / mib,
              peak / static_cast<double>(mdbBytes), static_cast<double>(mdbBytes) / mib);
}

struct Measured {
  int orders = 0;
  std::string mdb;
  std::string stem;
  std::string loadBefore;
  UpgradeFigures upgrade;
};

Measured Upgrade(const std::string& mdb, int orders, const std::string& stem) {
  // The work files carry the process id, so that runs side by side do not share them.
  std::string work = stem + "-" + std::to_string(getpid());
  Measured run{orders, mdb, work, LoadAverage(), {}};
  std::string upgraded = work + "-upgraded.db";
  zv::CreateEmbeddedTarget(upgraded, true);
  run.upgrade = bench::RunUpgrade(mdb, upgraded);
  if (!run.upgrade.failure.empty()) throw std::runtime_error("the upgrade failed: " + run.upgrade.failure);
  return run;
}

void CompareWithFloor(const Measured& run) {
  std::printf("\n== %s (%d orders) load average before: %s\n", run.mdb.c_str(), run.orders, run.loadBefore.c_str());
  FloorFigures floor = bench::RunFloor(run.stem + "-upgraded.db", run.stem + "-floor.db");
  PrintTasks(run.upgrade, run.orders);
  PrintComparison(run.upgrade, floor, std::filesystem::file_size(run.mdb));
  std::printf("load average after: %s\n", LoadAverage().c_str());
  std::filesystem::remove(run.stem + "-upgraded.db");
  std::filesystem::remove(run.stem + "-floor.db");
}

// Each task's cpu time per order at every scale, against the first.
void PrintLinearity(const std::vector<Measured>& runs) {
  const Measured& base = runs.front();
  std::printf("\ncpu us per order by task (ratio to %d orders)\n", base.orders);
  for (std::size_t t = 0; t < base.upgrade.tasks.size(); ++t) {
    std::printf("%s", Padded(base.upgrade.tasks[t].caption, 20).c_str());
    double first = base.upgrade.tasks[t].cpu / base.orders;
    for (const Measured& run : runs) {
      double each = run.upgrade.tasks[t].cpu / run.orders;
      std::printf(" %9.2f (%4.2f)", each * 1e6, first > 0 ? each / first : 0.0);
    }
    std::printf("\n");
  }
}

int Usage() {
  std::cerr << "usage: bench-upgrade --synthetic N [N ...]\n       bench-upgrade FILE.mdb\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  try {
    if (args[0] != "--synthetic") {
      CompareWithFloor(Upgrade(args[0], 0, "/tmp/bench-upgrade-given"));
      return 0;
    }
    if (args.size() < 2) return Usage();
    // Every upgrade before any floor: each upgrade starts as a copy of this process, and a
    // floor run would leave it larger, adding to the upgrade's peak memory.
    std::vector<Measured> runs;
    for (std::size_t i = 1; i < args.size(); ++i) {
      int orders = std::stoi(args[i]);
      std::string stem = "/tmp/bench-upgrade-" + args[i];
      Generate(orders, stem + ".mdb");
      runs.push_back(Upgrade(stem + ".mdb", orders, stem));
    }
    for (const Measured& run : runs) CompareWithFloor(run);
    if (runs.size() > 1) PrintLinearity(runs);
  } catch (const std::exception& e) {
    std::cerr << "bench-upgrade: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
