/*
 * Runs an upgrade or a check on a worker thread and hands what it shows, and finally its outcome,
 * to the front end's thread through one RelayedView. Start clears what the last run left and
 * launches Body; Body calls Attempt, which builds the recorder and driver, runs them and turns the
 * result into a RunOutcome. That outcome travels as the last posted event, so outcome_ and
 * running_ are written by the front end's thread alone and need no lock. A front end must keep
 * delivering events until Running() is false.
 */
#include "upgrade/RunSession.h"

#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>

#include "upgrade/CheckDatabase.h"
#include "upgrade/RelayedView.h"
#include "upgrade/RunAdvice.h"
#include "upgrade/RunRecorder.h"
#include "upgrade/RunReport.h"
#include "upgrade/UpgradeDriver.h"

namespace zv {
namespace {

// The status while the report's balance reads both databases again, seconds at a million orders.
constexpr const char* kWritingReport = "正在核对数据并写升级报告…";

}  // namespace

class RunSession::Worker {
 public:
  Worker(UpgradeView& view, ConnectionOpener& opener, std::function<void()> wake,
         std::function<void(const RunOutcome&)> ended)
      : view_(view), opener_(opener), ended_(std::move(ended)), relay_(std::move(wake)) {}

  // The worker is told to stop and no question waits any longer: nobody will answer.
  ~Worker() {
    relay_.Abandon();
    // Joined only after Abandon, as a worker waiting for an answer from this very thread would
    // never end, and before the members it uses are destroyed.
    if (thread_.joinable()) thread_.join();
  }

  void Start(RunKind kind, const UpgradeSettings& settings, const PictureFolders* liveFolders) {
    if (running_) throw std::logic_error("a run is going on");
    // A finished run's thread stays joinable, and assigning to a joinable std::thread ends the
    // program; after the join nothing else uses the objects reset below.
    if (thread_.joinable()) thread_.join();
    driver_.reset();
    recorder_.reset();
    checkDatabase_.reset();
    relay_.Prepare(view_.HowToGiveSourcePassword());
    running_ = true;
    // The lambda copies the settings, so the caller's may go at once; liveFolders stays a pointer
    // and must outlive the run.
    thread_ = std::thread([=, this] { Body(kind, settings, liveFolders); });
  }

  void DeliverEvents() { relay_.Deliver(view_); }

  RunOutcome WaitUntilEnded(const std::atomic<bool>* stopWhenSet) {
    constexpr std::chrono::milliseconds kLookAtStop{50};
    while (running_) {
      // running_ falls inside DeliverEvents on this same thread. The 50 ms wait lets the stop flag
      // be looked at even when no event comes.
      relay_.WaitForEvents(kLookAtStop);
      if (stopWhenSet && *stopWhenSet) relay_.RequestStop();
      DeliverEvents();
    }
    return outcome_;
  }

  RelayedView& Relay() { return relay_; }
  bool Running() const { return running_; }
  void ReportPathInEndMessage(bool shown) { pathInEndMessage_ = shown; }
  void LetGoAtEnd(bool letGo) { letGoAtEnd_ = letGo; }
  // Null during a run, because the driver then belongs to the worker's thread.
  const UpgradeContext* LastRun() const { return running_ || !driver_ ? nullptr : driver_->LastRun(); }

 private:
  // Worker's thread. The end is the run's last event, after everything it showed.
  void Body(RunKind kind, UpgradeSettings settings, const PictureFolders* liveFolders) {
    RunOutcome outcome = Attempt(kind, settings, liveFolders);
    outcome.kind = kind;
    // Done before the end is posted, so the databases are already closed when the front end hears
    // of it.
    if (letGoAtEnd_) {
      driver_.reset();
      recorder_.reset();
      checkDatabase_.reset();
    }
    relay_.Post([this, outcome](UpgradeView&) {
      outcome_ = outcome;
      running_ = false;
      if (ended_) ended_(outcome_);
    });
  }

  RunOutcome Attempt(RunKind kind, UpgradeSettings& settings, const PictureFolders* liveFolders) {
    RunOutcome outcome;
    if (kind == RunKind::Check) {
      settings.trial = true;
      liveFolders = nullptr;  // a check copies the pictures into its own folder
      try {
        checkDatabase_ = std::make_unique<CheckDatabase>(settings);
      } catch (const std::exception& e) {
        // The ending stays NotStarted with exit code 2, and no report is written.
        outcome.error = e.what();
        return outcome;
      }
    }
    recorder_ = std::make_unique<RunRecorder>(relay_);
    driver_ = std::make_unique<UpgradeDriver>(*recorder_, opener_, liveFolders);
    // Written as the end message goes out, so that the message can name it.
    recorder_->BeforeEndMessage([&] {
      outcome.reportPathLine = WrittenReport({settings, *recorder_, driver_->LastRun(), {}}, &outcome.attention);
      std::string path = pathInEndMessage_ ? outcome.reportPathLine : std::string();
      // Both texts are parted by an empty line; when either is empty the other stands alone,
      // without stray line breaks.
      return path.empty() || outcome.attention.empty() ? outcome.attention + path : outcome.attention + "\n\n" + path;
    });
    try {
      if (!driver_->Run(settings)) return outcome;
    } catch (const std::exception& e) {
      Failed(outcome, settings, e);
      return outcome;
    }
    if (recorder_->Stopped()) {
      outcome.ending = RunOutcome::Ending::Stopped;
      outcome.exitCode = 1;
      return outcome;
    }
    outcome.ending = RunOutcome::Ending::Done;
    // Judged by the settings, not by the kind: one failed record gives ending Done with exit code
    // 1, none gives 0.
    if (settings.trial) outcome.problems = driver_->LastRun()->failedRecords;
    outcome.exitCode = outcome.problems.empty() ? 0 : 1;
    return outcome;
  }

  // The report's path line; while it is written the status says so, then shows the run's again.
  std::string WrittenReport(const RunFacts& facts, std::string* attention = nullptr) {
    relay_.ShowStatus(kWritingReport);
    std::string line = ReportPathLine(facts, attention);
    relay_.ShowStatus(recorder_->Status());
    return line;
  }

  void Failed(RunOutcome& outcome, const UpgradeSettings& settings, const std::exception& error) {
    FaultSide fault = FaultSideOf(error);
    outcome.ending = RunOutcome::Ending::Failed;
    outcome.exitCode = 1;
    outcome.error = error.what();
    outcome.errorPlace = ErrorPlace(*recorder_);
    outcome.nextStep = NextStep(settings, *recorder_, fault);
    outcome.reportPathLine = WrittenReport({settings, *recorder_, driver_->LastRun(), error.what(), fault});
    if (const RunRecorder::Task* task = recorder_->CurrentTask(); task && task->status == "升级中") {
      // The row number is the task's distance from the start of the recorder's list, so
      // CurrentTask must point into Tasks(): the third task gives 2.
      relay_.SetTaskStatus(static_cast<int>(task - recorder_->Tasks().data()), "出错");
    }
  }

  UpgradeView& view_;
  ConnectionOpener& opener_;
  std::function<void(const RunOutcome&)> ended_;
  RelayedView relay_;
  bool pathInEndMessage_ = true;
  bool letGoAtEnd_ = false;
  bool running_ = false;  // front end's thread
  RunOutcome outcome_;    // front end's thread
  // Gone in this order: the driver's connections before the check's folder that holds one.
  std::unique_ptr<CheckDatabase> checkDatabase_;
  // The driver refers to the recorder and is declared after it, so that it is destroyed first.
  std::unique_ptr<RunRecorder> recorder_;
  std::unique_ptr<UpgradeDriver> driver_;
  std::thread thread_;
};

RunSession::RunSession(UpgradeView& view, ConnectionOpener& opener, std::function<void()> wake,
                       std::function<void(const RunOutcome&)> ended)
    : worker_(std::make_unique<Worker>(view, opener, std::move(wake), std::move(ended))) {}

// Defaulted here, where Worker is a complete type, as unique_ptr needs to delete it.
RunSession::~RunSession() = default;

void RunSession::Start(RunKind kind, const UpgradeSettings& settings, const PictureFolders* liveFolders) {
  worker_->Start(kind, settings, liveFolders);
}

void RunSession::DeliverEvents() { worker_->DeliverEvents(); }

void RunSession::RequestStop() { worker_->Relay().RequestStop(); }

void RunSession::PauseForQuestion(bool open) { worker_->Relay().Hold(open); }

bool RunSession::Running() const { return worker_->Running(); }

void RunSession::ReportPathInEndMessage(bool shown) { worker_->ReportPathInEndMessage(shown); }

RunOutcome RunSession::WaitUntilEnded(const std::atomic<bool>* stopWhenSet) {
  return worker_->WaitUntilEnded(stopWhenSet);
}

const UpgradeContext* RunSession::LastRun() const { return worker_->LastRun(); }

void RunSession::LetGoAtEnd(bool letGo) { worker_->LetGoAtEnd(letGo); }

}  // namespace zv
