#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/PictureFolders.h"
#include "upgrade/ConnectionOpener.h"
#include "upgrade/UpgradeSettings.h"
#include "upgrade/UpgradeView.h"

namespace zv {

struct UpgradeContext;

// What one run was asked to do: the upgrade itself, or a trial of it into a temporary 3.0
// database that changes nothing.
enum class RunKind { Upgrade, Check };

// How a run ended, with everything a front end tells about it.
struct RunOutcome {
  enum class Ending {
    NotStarted,  // a start check failed or the user would not have 3.0 emptied: nothing changed
    Done,        // every task done (a check: every task tried)
    Stopped,     // the user stopped it; 3.0 is incomplete
    Failed,      // an error ended it; the task in hand was shown "出错"
  };
  Ending ending = Ending::NotStarted;
  int exitCode = 2;            // 0 done (a check: passed), 1 stopped, failed or check not passed, 2 not started
  std::string error;           // Failed: the error's text
  std::string errorPlace;      // Failed: "出错的任务：…"
  std::string nextStep;        // Failed: what the user does next
  std::string reportPathLine;  // where the report is, or why there is none; empty when no run began
  std::vector<std::string> problems;  // a check: the values that would stop the upgrade, one line each
  std::string attention;  // Done, every task: what needs the owner's attention ("需要留意：" and a line each); empty when nothing
  RunKind kind = RunKind::Upgrade;
};

// One run of the upgrade or of a check, on a worker thread of its own. The front end's view
// is only ever called on the front end's thread, inside DeliverEvents: the worker queues what
// the driver shows and calls `wake` (from the worker) so the front end schedules a
// DeliverEvents on its own thread. A question to the user (emptying a 3.0 database that holds
// rows, the 2.3 password) blocks the worker until the view has answered it in DeliverEvents.
class RunSession {
 public:
  // `view`: the front end; its ProcessMessages and EventsDue are never called. `ended`: called
  // once on the front end's thread, inside DeliverEvents, after the last event of the run.
  RunSession(UpgradeView& view, ConnectionOpener& opener, std::function<void()> wake,
             std::function<void(const RunOutcome&)> ended);
  // Waits for the worker (a run still going is stopped first).
  ~RunSession();
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // Starts a run on the worker thread; `liveFolders` (read from the worker, so thread-safe)
  // are the picture folders as the front end shows them while the run goes on; null: those
  // of the settings. A check runs into a temporary database of its own.
  void Start(RunKind kind, const UpgradeSettings& settings, const PictureFolders* liveFolders = nullptr);
  // Front end's thread: passes the queued events to the view, answers waiting questions.
  void DeliverEvents();
  // Any thread: a stop before the reset ends the run with nothing changed; during the tasks
  // after the record in hand; while the report is written, the report still finishes.
  void RequestStop();
  // Front end's thread: while the front end asks whether to stop, the worker waits at its
  // next record (with that record's rows committed); the time is left out of the task's.
  void PauseForQuestion(bool open);
  // Front end's thread: true from Start until `ended` has been called.
  bool Running() const;
  // Front end's thread, before Start: whether the end message ends with the report's path
  // (the window) or not (the terminal, which writes it last); the outcome has it either way.
  void ReportPathInEndMessage(bool shown);
  // For a front end without an event loop (the terminal, tests): delivers events on the
  // calling thread as they come until the run has ended; returns its outcome. `stopWhenSet`
  // (a signal's flag) is looked at now and then and asks for a stop once set.
  RunOutcome WaitUntilEnded(const std::atomic<bool>* stopWhenSet = nullptr);
  // After the end: the run's context (rows written, notices); null when no task began, or
  // when the run let go of its databases at its end.
  const UpgradeContext* LastRun() const;
  // Front end's thread, before Start: at its end the run closes its databases on its own
  // thread, letting go of the 3.0 database at once and sparing the front end's thread the
  // wait; LastRun() is then null.
  void LetGoAtEnd(bool letGo);

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace zv
