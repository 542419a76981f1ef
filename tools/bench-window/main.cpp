// bench-window --synthetic N [N ...]   (files /tmp/bench-upgrade-N.mdb, reused when present)
// bench-window FILE.mdb [...]           (password "pelmur")
// Upgrades the same 2.3 file, each time into a fresh embedded 3.0 database, through
// `zvupgrade run` (the terminal path) and through the window, offscreen, its boxes filled
// and 开始升级 clicked as a user would, twice each. Prints wall and CPU time of every run
// and the ratio of the sums, and, of the window runs, the longest time they let no event
// through (what a click on the close button waits at most) and the longest time between
// two paints of the progress bar.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "CapturingWindow.h"
#include "JetWriter.h"
#include "Measure.h"
#include "StubDiscovery.h"
#include "StubPickers.h"
#include "StubRegistry.h"
#include "TempDir.h"
#include "app/terminal/CommandLine.h"
#include "app/qt/QtApplication.h"
#include "mdbgen/Synthetic23.h"
#include "targets/EmbeddedTarget.h"
#include "upgrade/StandardOpener.h"
#include "upgrade/TargetAddress.h"

namespace {

using bench::Stopwatch;

struct RunTime {
  double wall = 0;
  double cpu = 0;
  std::string failure;
};

// Wall and CPU time of `run`.
template <class Run>
RunTime Timed(Run run) {
  RunTime time;
  Stopwatch watch;
  time.failure = run();
  time.wall = watch.Wall();
  time.cpu = watch.Cpu();
  return time;
}

// Due at every event pass the window lets through while it works.
constexpr int kBeat = 5;  // milliseconds

// A wait of the window without an event pass (or a paint), and the status line as it began
// and ended.
struct Gap {
  qint64 ms = 0;
  std::string where;
};

// When the window let events through during a run, and when it painted the progress bar:
// the wait before the first pass (the start checks, the reset), the longest wait between
// two passes until the last task shows 完毕, and the longest wait from then to the end
// message (the run report).
class Liveness : public QObject {
 public:
  Liveness(QTableWidget& tasks, QWidget& bar, QLabel& status) : bar_(bar), status_(status) {
    bar_.installEventFilter(this);
    connect(&beat_, &QTimer::timeout, this, [this] { NotePass(); });
    connect(&tasks, &QTableWidget::itemChanged, this, [this, &tasks](QTableWidgetItem* item) {
      bool lastDone = item->row() == tasks.rowCount() - 1 && item->column() == 1 && item->text() == "完毕";
      if (lastDone) NoteTasksDone();
    });
  }
  void Start() {
    clock_.start();
    beat_.start(kBeat);
  }
  void Stop() {
    beat_.stop();
    NoteGap(end, clock_.elapsed() - std::max(lastPass_, tasksDone_), Status() + " … 结束提示");
  }

  Gap first, longest, end, longestPaint;
  long passes = 0, paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &bar_ && event->type() == QEvent::Paint && tasksDone_ < 0) NotePaint();
    return false;
  }

 private:
  std::string Status() const { return status_.text().toStdString(); }
  void NotePass() {
    qint64 now = clock_.elapsed();
    if (tasksDone_ >= 0) {
      NoteGap(end, now - std::max(lastPass_, tasksDone_), "任务完毕 … 报告");
      lastPass_ = now;
      return;
    }
    if (passes++ == 0) {
      first = {now, "开始升级 … " + Status()};
    } else {
      NoteGap(longest, now - lastPass_, lastStatus_ + " … " + Status());
    }
    lastPass_ = now;
    lastStatus_ = Status();
  }
  void NoteTasksDone() {
    tasksDone_ = clock_.elapsed();
    NoteGap(longest, tasksDone_ - lastPass_, lastStatus_ + " … 任务完毕");
  }
  void NotePaint() {
    qint64 now = clock_.elapsed();
    if (paints++ > 0) NoteGap(longestPaint, now - lastPaint_, lastPaintStatus_ + " … " + Status());
    lastPaint_ = now;
    lastPaintStatus_ = Status();
  }
  static void NoteGap(Gap& longest, qint64 ms, std::string where) {
    if (ms > longest.ms) longest = {ms, std::move(where)};
  }

  QWidget& bar_;
  QLabel& status_;
  QTimer beat_;
  QElapsedTimer clock_;
  qint64 lastPass_ = 0, lastPaint_ = 0, tasksDone_ = -1;
  std::string lastStatus_, lastPaintStatus_;
};

std::string TerminalRun(const std::string& source, const std::string& target) {
  std::ostringstream out, err;
  int code = zv::RunCommandLine({"run", "--source", source, "--target", zv::EmbeddedTargetText(target)}, out, err);
  return code == 0 ? "" : "exit " + std::to_string(code) + ": " + err.str();
}

struct WindowFigures {
  RunTime time;
  Gap first, longest, end, longestPaint;
  long passes = 0, paints = 0;
};

template <class Widget>
Widget& Child(QWidget& window, const char* name) {
  return *window.findChild<Widget*>(QString::fromLatin1(name));
}

WindowFigures WindowRun(const std::string& source, const std::string& target) {
  StubRegistry registry;
  StubDiscovery discovery;
  StubPickers pickers;
  zv::StandardOpener opener;
  CapturingWindow window(opener, zv::AppSettings::Load(), registry, discovery, pickers);
  window.show();
  QCoreApplication::processEvents();
  Child<QComboBox>(window, "Edit1").setEditText(QString::fromStdString(zv::EmbeddedTargetText(target)));
  Child<QLineEdit>(window, "Edit8").setText(QString::fromStdString(source));
  Liveness liveness(Child<QTableWidget>(window, "ListView1"), Child<QProgressBar>(window, "ProgressBar1"),
                    Child<QLabel>(window, "Label8"));
  WindowFigures figures;
  figures.time = Timed([&]() -> std::string {
    liveness.Start();
    Child<QAbstractButton>(window, "BitBtn3").click();
    // The run goes on its own thread; this one draws what it shows until it has ended.
    while (window.RunGoingOn()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    liveness.Stop();
    if (window.boxes.size() == 1 && window.boxes[0].text.startsWith(QStringLiteral("升级完毕！"))) return "";
    return window.boxes.empty() ? "no message" : window.boxes.back().text.toStdString();
  });
  figures.first = liveness.first;
  figures.longest = liveness.longest;
  figures.end = liveness.end;
  figures.longestPaint = liveness.longestPaint;
  figures.passes = liveness.passes;
  figures.paints = liveness.paints;
  return figures;
}

std::string LoadAverage() {
  std::string text;
  std::getline(std::ifstream("/proc/loadavg"), text);
  return text;
}

void PrintRun(const char* name, const RunTime& time) {
  std::printf("%-9s wall %8.3f s  cpu %8.3f s%s%s\n", name, time.wall, time.cpu,
              time.failure.empty() ? "" : "  FAILED: ", time.failure.c_str());
}

// The 2.3 file under its own name in a folder of the run's own, where the report files go.
std::string PlaceSource(const std::string& mdb, const TempDir& folder) {
  std::string placed = folder.File("db23.mdb");
  std::error_code error;
  std::filesystem::create_hard_link(mdb, placed, error);
  if (error) std::filesystem::copy_file(mdb, placed);
  return placed;
}

void Add(RunTime& sum, const RunTime& run) {
  sum.wall += run.wall;
  sum.cpu += run.cpu;
  if (sum.failure.empty()) sum.failure = run.failure;
}

void KeepLonger(Gap& kept, const Gap& gap) {
  if (gap.ms > kept.ms) kept = gap;
}

// The window's figures over its runs: times summed, the longest of each wait.
void Add(WindowFigures& sum, const WindowFigures& run) {
  Add(sum.time, run.time);
  for (auto gap : {&WindowFigures::first, &WindowFigures::longest, &WindowFigures::end, &WindowFigures::longestPaint}) {
    KeepLonger(sum.*gap, run.*gap);
  }
  sum.passes += run.passes;
  sum.paints += run.paints;
}

void PrintGap(const char* what, const Gap& gap) {
  std::printf("  %-44s %6lld ms  (%s)\n", what, static_cast<long long>(gap.ms), gap.where.c_str());
}

// Two rounds, the terminal first in one and the window first in the other: the first run of
// a file pays for reading it from disk, and a loaded machine drifts.
void Compare(const std::string& mdb) {
  TempDir folder;
  std::string source = PlaceSource(mdb, folder);
  std::printf("\n%s (%.1f MiB), load average %s\n", mdb.c_str(),
              static_cast<double>(std::filesystem::file_size(mdb)) / (1 << 20), LoadAverage().c_str());
  RunTime terminal;
  WindowFigures window;
  for (int round = 0; round < 2; ++round) {
    auto target = [&](const char* name) {
      std::string path = folder.File(name + std::to_string(round) + ".sqlite");
      zv::CreateEmbeddedTarget(path, false);
      return path;
    };
    auto runTerminal = [&] {
      RunTime run = Timed([&, path = target("terminal")] { return TerminalRun(source, path); });
      PrintRun("terminal", run);
      Add(terminal, run);
    };
    auto runWindow = [&] {
      WindowFigures run = WindowRun(source, target("window"));
      PrintRun("window", run.time);
      Add(window, run);
    };
    if (round == 0) {
      runTerminal();
      runWindow();
    } else {
      runWindow();
      runTerminal();
    }
  }
  std::printf("window / terminal, both rounds: wall %.3f, cpu %.3f\n", window.time.wall / terminal.wall,
              window.time.cpu / terminal.cpu);
  std::printf("window: %ld event passes, %ld paints of the bar while the tasks ran; the longest waits:\n",
              window.passes, window.paints);
  PrintGap("before the first event pass", window.first);
  PrintGap("between event passes", window.longest);
  PrintGap("between paints of the bar", window.longestPaint);
  PrintGap("after the last task done, until the end message", window.end);
  std::printf("load average after %s\n", LoadAverage().c_str());
}

std::string SyntheticFile(int orders) {
  std::string path = "/tmp/bench-upgrade-" + std::to_string(orders) + ".mdb";
  if (!std::filesystem::exists(path)) {
    zv::mdbgen::WriteJet4(zv::mdbgen::MakeSynthetic23(orders), path + ".part");
    std::filesystem::rename(path + ".part", path);
  }
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  bool synthetic = !args.empty() && args[0] == "--synthetic";
  if (args.size() < (synthetic ? 2u : 1u)) {
    std::cerr << "usage: bench-window --synthetic N [N ...] | bench-window FILE.mdb [...]\n";
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The window keeps its boxes at each start: in a settings file of the benchmark's own.
  TempDir settings;
  qputenv("ZVUPGRADE_CONFIG", QByteArray::fromStdString(settings.File("zvupgrade.ini")));
  QApplication application(argc, argv);
  zv::UseChineseQtTexts(application);
  try {
    for (std::size_t i = synthetic ? 1 : 0; i < args.size(); ++i) {
      Compare(synthetic ? SyntheticFile(std::stoi(args[i])) : args[i]);
    }
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
