/*
 * Carries the driver's calls from the worker thread to the front end's view. Each call becomes an
 * event in queued_ under mutex_; Deliver moves the events to delivering_ and runs them without the
 * lock. A question is an event too, but the worker then sleeps on changed_ until it is answered or
 * the view is abandoned. Stop and hold travel the other way, as flags the worker looks at in
 * EventsDue and ProcessMessages.
 */
#include "upgrade/RelayedView.h"

#include <utility>

#include "toolkit/StepFrame.h"

namespace zv {
namespace {

using Clock = std::chrono::steady_clock;

// The bar alone wakes the front end no more often than this: it is drawn, not read.
constexpr std::chrono::milliseconds kProgressEvery{25};

}  // namespace

// Call it while no worker is running: due_ and timeAsking_ are reset here without a lock. Without
// the reset, a stop asked in the last run would end the next one at its first ProcessMessages.
void RelayedView::Prepare(std::string howToGiveSourcePassword) {
  howToGive_ = std::move(howToGiveSourcePassword);
  stop_ = false;
  held_ = false;
  abandoned_ = false;
  due_ = false;
  timeAsking_ = {};
}

void RelayedView::Deliver(UpgradeView& view) {
  {
    std::lock_guard lock(mutex_);
    // Steps counted since the last event go in last, so the bar catches up even when no other
    // event follows them.
    QueueSteps();
    for (Event& event : queued_) delivering_.push_back(std::move(event));
    queued_.clear();
    // Cleared in the same locked section that empties the queue, so an event posted from here on
    // wakes the front end again.
    woken_ = false;
  }
  // A nested call (from inside an event) goes on with the same queue, so the order holds.
  while (!delivering_.empty()) {
    // Taken off the queue before it runs, so a nested Deliver starts with the next event and does
    // not repeat this one.
    Event event = std::move(delivering_.front());
    delivering_.pop_front();
    event(view);
  }
}

void RelayedView::WaitForEvents(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // woken_ stays set until Deliver, so a wake that came before this call ends the wait at once; a
  // notification for a stop or an answer does not end it.
  changed_.wait_for(lock, timeout, [this] { return woken_; });
}

void RelayedView::RequestStop() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  changed_.notify_all();
}

void RelayedView::Hold(bool held) {
  std::lock_guard lock(mutex_);
  held_ = held;
  changed_.notify_all();
}

void RelayedView::Abandon() {
  std::lock_guard lock(mutex_);
  abandoned_ = true;
  // Frees a worker waiting in a hold, which ends on stop_ and does not look at abandoned_.
  stop_ = true;
  changed_.notify_all();
}

void RelayedView::Post(Event event) {
  std::lock_guard lock(mutex_);
  QueueSteps();
  queued_.push_back(std::move(event));
  WakeOnce();
}

// Keeps the bar in step with the other events: three steps followed by a ShowStatus are delivered
// as AdvanceProgress(3), then the status.
void RelayedView::QueueSteps() {
  if (steps_ == 0) return;
  queued_.push_back([steps = steps_](UpgradeView& view) { view.AdvanceProgress(steps); });
  steps_ = 0;
}

void RelayedView::WakeOnce() {
  if (woken_) return;
  woken_ = true;
  lastWake_ = Clock::now();
  changed_.notify_all();
  // Runs with mutex_ held, so wake_ must not call back into a method that locks it, such as
  // Deliver or Post; that would deadlock.
  if (wake_) wake_();
}

template <class Answer>
Answer RelayedView::Ask(std::function<Answer(UpgradeView&)> question, Answer unanswered) {
  struct Pending {
    std::optional<Answer> answer;
    bool done = false;
  };
  // Shared with the event, which may still sit in the queue after an abandoned Ask has returned.
  auto pending = std::make_shared<Pending>();
  auto asked = Clock::now();
  Post([this, pending, question = std::move(question)](UpgradeView& view) {
    std::optional<Answer> answer;
    try {
      // Asked without the lock, since a modal box may run Deliver from its own event loop while
      // the worker waits.
      answer = question(view);
    } catch (...) {
      std::lock_guard lock(mutex_);  // the worker must not wait for an answer that never comes
      pending->done = true;
      changed_.notify_all();
      throw;
    }
    std::lock_guard lock(mutex_);
    pending->answer = std::move(answer);
    pending->done = true;
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return pending->done || abandoned_; });
  timeAsking_ += Clock::now() - asked;
  // Empty when the question threw or the view was abandoned first; the caller's own default then
  // stands.
  return pending->answer ? std::move(*pending->answer) : std::move(unanswered);
}

void RelayedView::ShowStatus(std::string_view text) {
  Post([text = std::string(text)](UpgradeView& view) { view.ShowStatus(text); });
}

void RelayedView::SetProgress(int position, int maximum) {
  Post([=](UpgradeView& view) { view.SetProgress(position, maximum); });
}

void RelayedView::StepProgress() {
  std::lock_guard lock(mutex_);
  ++steps_;
  // While a wake is outstanding or the last is under 25 ms old, the step is only counted; the next
  // event or delivery carries it.
  if (!woken_ && Clock::now() - lastWake_ >= kProgressEvery) WakeOnce();
}

bool RelayedView::EventsDue() {
  // Once true it stays true even if the hold is lifted meanwhile, so the caller can commit on this
  // answer before it calls ProcessMessages.
  if (!due_) due_ = stop_ || held_;
  return due_;
}

void RelayedView::ProcessMessages() {
  bool due = EventsDue();
  due_ = false;
  if (!due) return;
  WaitWhileHeld();
  // Looked at after the hold, so a stop chosen while the worker was held ends the run here.
  if (stop_) throw RunStopped();
}

void RelayedView::WaitWhileHeld() {
  if (!held_) return;
  auto held = Clock::now();
  std::unique_lock lock(mutex_);
  // Checks held_ again under the lock, so a release just after the test above is not missed.
  changed_.wait(lock, [this] { return !held_ || stop_; });
  timeAsking_ += Clock::now() - held;
}

void RelayedView::ShowMessage(std::string_view text, std::string_view detail) {
  Post([text = std::string(text), detail = std::string(detail)](UpgradeView& view) { view.ShowMessage(text, detail); });
}

bool RelayedView::ConfirmEmptying(std::string_view situation) {
  return Ask<bool>([situation = std::string(situation)](UpgradeView& view) { return view.ConfirmEmptying(situation); },
                   false);
}

SourceChoice RelayedView::ChooseSourceCopy(std::string_view situation) {
  return Ask<SourceChoice>(
      [situation = std::string(situation)](UpgradeView& view) { return view.ChooseSourceCopy(situation); },
      SourceChoice::None);
}

void RelayedView::ShowTaskPanel() {
  Post([](UpgradeView& view) { view.ShowTaskPanel(); });
}

void RelayedView::AddTask(std::string_view caption) {
  Post([caption = std::string(caption)](UpgradeView& view) { view.AddTask(caption); });
}

void RelayedView::SetTaskStatus(int row, std::string_view status) {
  Post([row, status = std::string(status)](UpgradeView& view) { view.SetTaskStatus(row, status); });
}

void RelayedView::SetTaskElapsed(int row, std::string_view elapsed) {
  Post([row, elapsed = std::string(elapsed)](UpgradeView& view) { view.SetTaskElapsed(row, elapsed); });
}

void RelayedView::MarkTaskDone(int row) {
  Post([row](UpgradeView& view) { view.MarkTaskDone(row); });
}

void RelayedView::CloseView() {
  Post([](UpgradeView& view) { view.CloseView(); });
}

std::optional<std::string> RelayedView::AskSourcePassword(int attempt) {
  return Ask<std::optional<std::string>>([attempt](UpgradeView& view) { return view.AskSourcePassword(attempt); },
                                         std::nullopt);
}

// Waited for: the front end may ask whether to remember the password before the run goes on.
void RelayedView::SourcePasswordAccepted(const std::string& password) {
  Ask<bool>(
      [password](UpgradeView& view) {
        view.SourcePasswordAccepted(password);
        // The value tells nothing; it only gives Ask an answer to wait for.
        return true;
      },
      false);
}

}  // namespace zv
