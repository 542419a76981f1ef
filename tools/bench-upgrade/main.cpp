// bench-upgrade [--target TARGET] --synthetic N [N ...]   (files in /tmp, reused when present)
// bench-upgrade [--target TARGET] FILE.mdb                (password "pelmur")
// Runs the whole upgrade into a fresh embedded 3.0 database, then copies the rows it wrote
// into a second fresh one with plain prepared inserts in one transaction (the floor), and
// prints the time of each task, rows per second, the ratio to the floor, statements per
// written row, what the target was sent per 2.3 order and the peak memory of the upgrade.
// Given several scales it also prints each task's time per order against the first scale.
// TARGET "sqlite:PATH" upgrades into that existing embedded database in place of the fresh
// one; "odbc:CONNECTION-STRING" upgrades once more into that (existing, emptied) database
// after the embedded run and prints the two side by side, with the ODBC run's time as it
// would be if every round trip to the server cost 0.5 ms.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "FloorRun.h"
#include "JetWriter.h"
#include "UpgradeRun.h"
#include "access/AccessConnection.h"
#include "mdbgen/Synthetic23.h"
#include "targets/EmbeddedTarget.h"
#include "upgrade/TargetAddress.h"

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

// The 3.0 database a run writes: the fresh embedded one by default, or the one --target names.
struct Targets {
  std::optional<std::string> embedded;  // the path of the embedded database --target names
  std::optional<std::string> odbc;      // a whole "odbc:" target
};

struct Measured {
  int orders = 0;
  std::string mdb;
  std::string stem;
  std::string loadBefore;
  std::string upgraded;  // the embedded database the run wrote
  bool freshFile = true;
  UpgradeFigures upgrade;
  std::optional<UpgradeFigures> viaOdbc;
};

UpgradeFigures Succeeded(UpgradeFigures figures) {
  if (!figures.failure.empty()) throw std::runtime_error("the upgrade failed: " + figures.failure);
  return figures;
}

// The orders of a given 2.3 file, as its order table's definition counts them.
int OrdersOf(const std::string& mdb) {
  return static_cast<int>(zv::AccessConnection(mdb, "pelmur").Table("kx_Trade").storedRows);
}

Measured Upgrade(const std::string& mdb, int orders, const std::string& stem, const Targets& targets) {
  // The work files carry the process id, so that runs side by side do not share them.
  std::string work = stem + "-" + std::to_string(getpid());
  Measured run{orders, mdb, work, LoadAverage(), targets.embedded.value_or(work + "-upgraded.db"), !targets.embedded, {}, {}};
  if (run.freshFile) zv::CreateEmbeddedTarget(run.upgraded, true);
  run.upgrade = Succeeded(bench::RunUpgrade(mdb, zv::EmbeddedTargetText(run.upgraded)));
  if (targets.odbc) run.viaOdbc = Succeeded(bench::RunUpgrade(mdb, *targets.odbc));
  return run;
}

double PerOrder(unsigned long long count, int orders) { return orders > 0 ? static_cast<double>(count) / orders : 0; }

void PrintTraffic(const char* label, const UpgradeFigures& up, int orders) {
  std::printf("%-10s %12.3f %12.3f %12.3f %12.3f\n", label, PerOrder(up.statements, orders),
              PerOrder(up.executes, orders), PerOrder(up.commits, orders), PerOrder(up.roundTrips, orders));
}

// What each run sent its target per 2.3 order; an ODBC run's time, also as it would be at
// 0.5 ms a round trip, beside the embedded run's. The embedded database counts no round trips.
void PrintTargetTraffic(const Measured& run, const Targets& targets) {
  std::printf("sent to the target per 2.3 order (%d orders):\n", run.orders);
  std::printf("%-10s %12s %12s %12s %12s\n", "run", "statements", "executes", "commits", "round trips");
  PrintTraffic("embedded", run.upgrade, run.orders);
  if (!run.viaOdbc) return;
  PrintTraffic("odbc", *run.viaOdbc, run.orders);
  const UpgradeFigures& odbc = *run.viaOdbc;
  double atHalfMs = odbc.wall + static_cast<double>(odbc.roundTrips) * 0.0005;
  std::printf("odbc target %s\n", zv::MaskedSecrets(*targets.odbc).c_str());
  std::printf("odbc run %.3f s wall (%.3f s cpu), %.3f s at 0.5 ms a round trip (%.2f x); embedded run %.3f s wall; "
              "odbc / embedded %.2f\n",
              odbc.wall, odbc.cpu, atHalfMs, atHalfMs / odbc.wall, run.upgrade.wall, odbc.wall / run.upgrade.wall);
  std::printf("odbc run peak resident memory: %.1f MiB\n", static_cast<double>(odbc.peakKb) / 1024.0);
}

void CompareWithFloor(const Measured& run, const Targets& targets) {
  std::printf("\n== %s (%d orders) load average before: %s\n", run.mdb.c_str(), run.orders, run.loadBefore.c_str());
  FloorFigures floor = bench::RunFloor(run.upgraded, run.stem + "-floor.db");
  PrintTasks(run.upgrade, run.orders);
  PrintComparison(run.upgrade, floor, std::filesystem::file_size(run.mdb));
  PrintTargetTraffic(run, targets);
  std::printf("load average after: %s\n", LoadAverage().c_str());
  if (run.freshFile) std::filesystem::remove(run.upgraded);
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
  std::cerr << "usage: bench-upgrade [--target sqlite:PATH|odbc:CONNECTION-STRING] --synthetic N [N ...]\n"
               "       bench-upgrade [--target sqlite:PATH|odbc:CONNECTION-STRING] FILE.mdb\n";
  return 2;
}

// Takes "--target TARGET" off the front of `args`; only an embedded or an ODBC target.
std::optional<Targets> TakeTargets(std::vector<std::string>& args) {
  if (args.empty() || args[0] != "--target") return Targets{};
  if (args.size() < 2) return std::nullopt;
  std::optional<zv::TargetAddress> address = zv::ParseTargetAddress(args[1]);
  Targets targets;
  if (auto* embedded = address ? std::get_if<zv::EmbeddedAddress>(&*address) : nullptr) targets.embedded = embedded->path;
  else if (address && std::holds_alternative<zv::OdbcAddress>(*address)) targets.odbc = args[1];
  else return std::nullopt;
  args.erase(args.begin(), args.begin() + 2);
  return targets;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::optional<Targets> targets = TakeTargets(args);
  if (!targets || args.empty()) return Usage();
  try {
    if (args[0] != "--synthetic") {
      CompareWithFloor(Upgrade(args[0], OrdersOf(args[0]), "/tmp/bench-upgrade-given", *targets), *targets);
      return 0;
    }
    // One embedded database named for several scales would hold only the last one's rows.
    if (args.size() < 2 || (targets->embedded && args.size() > 2)) return Usage();
    // Every upgrade before any floor: each upgrade starts as a copy of this process, and a
    // floor run would leave it larger, adding to the upgrade's peak memory.
    std::vector<Measured> runs;
    for (std::size_t i = 1; i < args.size(); ++i) {
      int orders = std::stoi(args[i]);
      std::string stem = "/tmp/bench-upgrade-" + args[i];
      Generate(orders, stem + ".mdb");
      runs.push_back(Upgrade(stem + ".mdb", orders, stem, *targets));
    }
    for (const Measured& run : runs) CompareWithFloor(run, *targets);
    if (runs.size() > 1) PrintLinearity(runs);
  } catch (const std::exception& e) {
    std::cerr << "bench-upgrade: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
