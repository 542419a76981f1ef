#pragma once

#include <sys/resource.h>

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// Wall time next to the CPU time of this process: on a shared machine the two part ways.
struct Stopwatch {
  using Clock = std::chrono::steady_clock;

  static double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
  }

  void Start() {
    wallStart = Clock::now();
    cpuStart = CpuSeconds();
  }
  double Wall() const { return std::chrono::duration<double>(Clock::now() - wallStart).count(); }
  double Cpu() const { return CpuSeconds() - cpuStart; }

  Clock::time_point wallStart = Clock::now();
  double cpuStart = CpuSeconds();
};

struct TaskTime {
  std::string caption;
  double wall = 0;
  double cpu = 0;
};

// What the upgrade process measured of itself.
struct UpgradeFigures {
  std::vector<TaskTime> tasks;
  // Outside the tasks: from the start to the first task (opening, the start checks), and
  // from the end of the last task to the connections closed.
  TaskTime beforeTasks{"before the tasks"};
  TaskTime afterTasks{"after the tasks"};
  double wall = 0;
  double cpu = 0;
  // What the target was sent (see zv::TargetTraffic).
  unsigned long long statements = 0;
  unsigned long long executes = 0;
  unsigned long long commits = 0;
  unsigned long long roundTrips = 0;
  long peakKb = 0;
  std::string failure;  // empty when the run ended with "升级完毕！"

  // The time before the tasks, each task's, and the time after them, in order.
  std::vector<TaskTime> Phases() const {
    std::vector<TaskTime> phases{beforeTasks};
    phases.insert(phases.end(), tasks.begin(), tasks.end());
    phases.push_back(afterTasks);
    return phases;
  }
};

struct FloorFigures {
  unsigned long long rows = 0;
  double wall = 0;
  double cpu = 0;
};

}  // namespace bench
