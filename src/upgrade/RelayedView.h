#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "upgrade/UpgradeView.h"

namespace zv {

// The view the driver sees on the worker thread. It queues what the driver shows, to be
// passed to the front end's view on the front end's thread by Deliver, and waits there for
// the answers to questions. The bar's steps are counted, not queued: a million records make
// one event per delivery, not a million.
class RelayedView : public UpgradeView {
 public:
  // `wake`: called from the worker when events are waiting and the front end has not been
  // woken for them yet.
  explicit RelayedView(std::function<void()> wake) : wake_(std::move(wake)) {}

  // Front end's thread, before a run: how the front end takes the 2.3 password.
  void Prepare(std::string howToGiveSourcePassword);
  // Front end's thread: passes every queued event to `view`, in order. Safe against being
  // called again from inside an event (a modal box's own event loop).
  void Deliver(UpgradeView& view);
  // Any thread: waits until an event waits for Deliver or `timeout` has passed.
  void WaitForEvents(std::chrono::milliseconds timeout);
  // Any thread: the next ProcessMessages throws RunStopped.
  void RequestStop();
  // Any thread: while held, the worker waits at its next record (a question about stopping
  // stands open on the front end); the time is counted as asking time.
  void Hold(bool held);
  // Front end's thread, when no one will deliver again: questions are answered "no", and the
  // worker stops at its next record.
  void Abandon();
  // Worker's thread: queues `event`, after everything queued before it.
  void Post(std::function<void(UpgradeView&)> event);

  void ShowStatus(std::string_view text) override;
  void SetProgress(int position, int maximum) override;
  void StepProgress() override;
  // Answers true once a stop is asked (or a hold), so that the rows of every record before
  // it are committed; the answer holds until the next ProcessMessages.
  bool EventsDue() override;
  void ProcessMessages() override;

  void ShowMessage(std::string_view text, std::string_view detail = {}) override;
  bool ConfirmEmptying(std::string_view situation) override;
  SourceChoice ChooseSourceCopy(std::string_view situation) override;
  void ShowTaskPanel() override;
  void AddTask(std::string_view caption) override;
  void SetTaskStatus(int row, std::string_view status) override;
  void SetTaskElapsed(int row, std::string_view elapsed) override;
  void MarkTaskDone(int row) override;
  void CloseView() override;
  std::optional<std::string> AskSourcePassword(int attempt) override;
  void SourcePasswordAccepted(const std::string& password) override;
  std::string HowToGiveSourcePassword() const override { return howToGive_; }
  std::chrono::steady_clock::duration TimeAsking() const override { return timeAsking_; }

 private:
  using Event = std::function<void(UpgradeView&)>;
  template <class Answer>
  Answer Ask(std::function<Answer(UpgradeView&)> question, Answer unanswered);
  // Under the lock: the counted steps become an event in their place in the queue.
  void QueueSteps();
  // Under the lock: wakes the front end unless it was woken and has not delivered since.
  void WakeOnce();
  bool Attention() const;
  void WaitWhileHeld();

  std::function<void()> wake_;
  std::string howToGive_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Event> queued_;      // worker → front end, under mutex_
  int steps_ = 0;                 // StepProgress calls since the last event, under mutex_
  bool woken_ = false;            // under mutex_
  std::chrono::steady_clock::time_point lastWake_;  // under mutex_
  std::deque<Event> delivering_;  // front end's thread only
  std::atomic<bool> stop_{false};
  std::atomic<bool> held_{false};
  std::atomic<bool> abandoned_{false};
  bool due_ = false;  // worker's thread only
  std::chrono::steady_clock::duration timeAsking_{};  // worker's thread only
};

}  // namespace zv
