#include "app/TerminalView.h"

#include <algorithm>
#include <iomanip>

namespace zv {
namespace {

constexpr int kBarWidth = 30;

}  // namespace

void TerminalView::ShowStatus(std::string_view text) {
  status_ = text;
  if (live_) DrawLiveLine();
}

// Without a live line, each table read gets one line with its row count.
void TerminalView::SetProgress(int position, int maximum) {
  position_ = position;
  maximum_ = maximum;
  if (live_) {
    DrawLiveLine();
  } else if (!status_.empty()) {
    out_ << "    " << status_ << "：" << maximum_ << " 条记录\n";
  }
}

void TerminalView::StepProgress() {
  if (position_ < maximum_) ++position_;
}

// Redraws at most about a hundred times per table, so a large table costs no output time.
void TerminalView::ProcessMessages() {
  if (!live_ || maximum_ <= 0) return;
  if (drawnPosition_ < 0 || (position_ - drawnPosition_) * 100 >= maximum_ || position_ == maximum_) DrawLiveLine();
}

void TerminalView::DrawLiveLine() {
  int filled = maximum_ > 0 ? static_cast<int>(static_cast<long long>(position_) * kBarWidth / maximum_) : 0;
  out_ << "\r\033[K  " << status_ << " [" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] "
       << position_ << "/" << maximum_ << std::flush;
  drawnPosition_ = position_;
}

void TerminalView::ClearLiveLine() {
  if (live_) out_ << "\r\033[K";
}

void TerminalView::ShowMessage(std::string_view text, std::string_view detail) {
  ClearLiveLine();
  out_ << text << "\n";
  // Each line of the detail indented under the message.
  for (std::size_t start = 0; start < detail.size();) {
    std::size_t end = std::min(detail.find('\n', start), detail.size());
    out_ << "  " << detail.substr(start, end - start) << "\n";
    start = end + 1;
  }
}

void TerminalView::AddTask(std::string_view caption) {
  captions_.emplace_back(caption);
  statuses_.emplace_back("等待");
}

void TerminalView::SetTaskStatus(int row, std::string_view status) {
  statuses_[row] = status;
  if (status == "升级中") {
    status_.clear();
    ClearLiveLine();
    out_ << std::setw(2) << row + 1 << ". " << captions_[row] << " … " << status << "\n";
    drawnPosition_ = -1;
  }
}

void TerminalView::SetTaskElapsed(int row, std::string_view elapsed) {
  ClearLiveLine();
  out_ << std::setw(2) << row + 1 << ". " << captions_[row] << " " << statuses_[row] << " " << elapsed << "\n";
}

}  // namespace zv
