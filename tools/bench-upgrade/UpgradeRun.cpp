/*
 * Runs one upgrade in a child process and returns its figures to the caller. The child drives the
 * upgrade with TimingView as its view, which turns the progress calls into task times, then sends
 * the figures as text through a pipe. The parent reads to the end of the pipe and decodes them. A
 * separate process starts with its CPU time at zero, so earlier work of the bench isn't counted.
 */
#include "UpgradeRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <sstream>

#include "upgrade/StandardOpener.h"
#include "upgrade/UpgradeDriver.h"

namespace bench {
namespace {

// The upgrade's view: shows nothing and times each task from "升级中" to its end.
class TimingView : public zv::UpgradeView {
 public:
  TimingView(UpgradeFigures& figures, const Stopwatch& whole) : figures_(figures), whole_(whole) {}

  void ShowStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void StepProgress() override {}
  void ProcessMessages() override {}
  void ShowMessage(std::string_view text, std::string_view detail) override {
    // Any text but the closing one counts as a failure, and a later message replaces an earlier
    // one.
    if (text != "升级完毕！") figures_.failure = std::string(text) + " " + std::string(detail);
  }
  void ShowTaskPanel() override {}
  void AddTask(std::string_view caption) override { figures_.tasks.push_back({std::string(caption)}); }
  void SetTaskStatus(int row, std::string_view status) override {
    if (status != "升级中") return;
    // The first task's start closes the opening phase, measured on the watch that has run since
    // Upgrade began.
    if (row == 0) figures_.beforeTasks = {"before the tasks", whole_.Wall(), whole_.Cpu()};
    watch_.Start();
  }
  void SetTaskElapsed(int row, std::string_view) override {
    // The row indexes the tasks in the order AddTask received them, so a task must be added before
    // its time is set.
    figures_.tasks[row].wall = watch_.Wall();
    figures_.tasks[row].cpu = watch_.Cpu();
    watch_.Start();  // what follows the last task is timed from here
  }
  void MarkTaskDone(int) override {}
  void CloseView() override {}
  bool ConfirmEmptying(std::string_view) override { return true; }

  // The time since the last task ended.
  const Stopwatch& SinceLastTask() const { return watch_; }

 private:
  UpgradeFigures& figures_;
  const Stopwatch& whole_;
  Stopwatch watch_;
};

UpgradeFigures Upgrade(const std::string& mdb, const std::string& target) {
  UpgradeFigures figures;
  Stopwatch watch;
  // Declared outside the block because the view is gone when it is read. The copy keeps the start
  // time of the view's watch, so the figure includes closing the connections.
  Stopwatch after;
  {
    zv::UpgradeSettings settings;
    settings.server = target;
    settings.sourceFile = mdb;
    settings.sourceDbPassword = "pelmur";
    zv::StandardOpener opener;
    TimingView view(figures, watch);
    zv::UpgradeDriver driver(view, opener);
    try {
      // A message already recorded says more than the general text, so it is kept.
      if (!driver.Run(settings) && figures.failure.empty()) figures.failure = "a start check failed";
    } catch (const std::exception& e) {
      figures.failure = e.what();
    }
    if (driver.LastRun()) {
      zv::TargetTraffic traffic = driver.LastRun()->target.Traffic();
      figures.statements = traffic.statements;
      figures.executes = traffic.executes;
      figures.commits = traffic.commits;
      figures.roundTrips = traffic.roundTrips;
    }
    after = view.SinceLastTask();
  }  // the connections close here
  figures.afterTasks = {"after the tasks", after.Wall(), after.Cpu()};
  figures.wall = watch.Wall();
  figures.cpu = watch.Cpu();
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  figures.peakKb = self.ru_maxrss;
  return figures;
}

std::string Encode(const UpgradeFigures& f) {
  std::ostringstream out;
  out << f.wall << ' ' << f.cpu << ' ' << f.statements << ' ' << f.executes << ' ' << f.commits << ' ' << f.roundTrips
      << ' ' << f.peakKb << ' ' << f.tasks.size() << '\n';
  // The caption comes last on its line because it may contain spaces. Two tasks give four lines,
  // with the phases before and after them.
  for (const TaskTime& task : f.Phases()) out << task.wall << ' ' << task.cpu << ' ' << task.caption << '\n';
  out << f.failure;
  return out.str();
}

UpgradeFigures Decode(const std::string& text) {
  std::istringstream in(text);
  UpgradeFigures f;
  std::size_t tasks = 0;
  in >> f.wall >> f.cpu >> f.statements >> f.executes >> f.commits >> f.roundTrips >> f.peakKb >> tasks;
  // Sized before the addresses are taken, since growing the vector later would invalidate the
  // pointers.
  f.tasks.resize(tasks);
  std::vector<TaskTime*> phases{&f.beforeTasks};
  for (TaskTime& task : f.tasks) phases.push_back(&task);
  phases.push_back(&f.afterTasks);
  for (TaskTime* phase : phases) {
    TaskTime& task = *phase;
    in >> task.wall >> task.cpu;
    // Drops the one space before the caption.
    in.get();
    std::getline(in, task.caption);
  }
  std::getline(in, f.failure, '\0');
  // An empty failure text also makes getline fail, so a failed stream alone proves nothing; only
  // together with zero tasks does it mean that no report came.
  if (!in && tasks == 0) f.failure = "the upgrade process ended without figures";
  return f;
}

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

}  // namespace

UpgradeFigures RunUpgrade(const std::string& mdb, const std::string& target) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) throw std::runtime_error("pipe failed");
  // Text still in the stdio buffers would be copied into the child and could be printed twice.
  std::fflush(nullptr);
  pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    close(pipeEnds[0]);
    std::string report = Encode(Upgrade(mdb, target));
    if (write(pipeEnds[1], report.data(), report.size()) < 0) _exit(1);
    _exit(0);
  }
  // The read below ends only when every write end is closed, the parent's own included.
  close(pipeEnds[1]);
  // Read before waiting: a report larger than the pipe's buffer would block the child while the
  // parent waited for it.
  std::string report = ReadAll(pipeEnds[0]);
  close(pipeEnds[0]);
  waitpid(child, nullptr, 0);
  return Decode(report);
}

}  // namespace bench
