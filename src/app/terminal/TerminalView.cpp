#include "app/terminal/TerminalView.h"

#include <algorithm>
#include <iomanip>

#include "platform/HiddenInput.h"

namespace zv {
namespace {

constexpr int kBarWidth = 30;
constexpr int kNarrowestBar = 5;
constexpr int kPasswordTries = 3;

bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// Chinese characters and full-width punctuation take two columns; ASCII one.
int DisplayWidth(std::string_view text) {
  int width = 0;
  for (char byte : text) {
    if (StartsCharacter(byte)) width += static_cast<unsigned char>(byte) < 0x80 ? 1 : 2;
  }
  return width;
}

// The longest start of `text`, in whole characters, at most `columns` wide.
std::string_view CutToWidth(std::string_view text, int columns) {
  int width = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!StartsCharacter(text[i])) continue;
    width += static_cast<unsigned char>(text[i]) < 0x80 ? 1 : 2;
    if (width > columns) return text.substr(0, i);
  }
  return text;
}

}  // namespace

// The last column stays free: a terminal that wraps there would start a new line each redraw.
std::string FitStatusLine(std::string_view status, int position, int maximum, int columns) {
  const std::string count = std::to_string(position) + "/" + std::to_string(maximum);
  const int room = columns - 1 - 2 - DisplayWidth(count) - 1;  // indent, count, one space
  const int barRoom = room - DisplayWidth(status) - 3;            // " [" and "]"
  if (barRoom >= kNarrowestBar) {
    int bar = std::min(barRoom, kBarWidth);
    int filled = maximum > 0 ? static_cast<int>(static_cast<long long>(position) * bar / maximum) : 0;
    return "  " + std::string(status) + " [" + std::string(filled, '#') + std::string(bar - filled, ' ') + "] " + count;
  }
  return "  " + std::string(CutToWidth(status, std::max(room, 0))) + " " + count;
}

void TerminalView::ShowStatus(std::string_view text) { status_ = text; }

// Without a live line, each table read gets one line with its row count.
void TerminalView::SetProgress(int position, int maximum) {
  position_ = position;
  maximum_ = maximum;
  if (Live()) {
    DrawLiveLine();
  } else if (!status_.empty()) {
    out_ << "    " << status_ << "：" << maximum_ << " 条记录\n" << std::flush;
  }
}

void TerminalView::StepProgress() { AdvanceProgress(1); }

void TerminalView::AdvanceProgress(int steps) {
  position_ = std::min(position_ + steps, std::max(maximum_, position_));
  DrawLiveLineNowAndThen();
}

void TerminalView::ProcessMessages() { DrawLiveLineNowAndThen(); }

// Redraws at most about a hundred times per table, so a large table costs no output time.
void TerminalView::DrawLiveLineNowAndThen() {
  if (!Live() || maximum_ <= 0) return;
  if (drawnPosition_ < 0 || (position_ - drawnPosition_) * 100 >= maximum_ || position_ == maximum_) DrawLiveLine();
}

void TerminalView::DrawLiveLine() {
  out_ << "\r\033[K" << FitStatusLine(status_, position_, maximum_, columns_) << std::flush;
  drawnPosition_ = position_;
}

void TerminalView::ClearLiveLine() {
  if (Live()) out_ << "\r\033[K";
}

// Before the task list shows, a message says why the run could not start.
void TerminalView::ShowMessage(std::string_view text, std::string_view detail) {
  ClearLiveLine();
  std::ostream& stream = started_ ? out_ : err_;
  stream << text << "\n";
  // Each line of the detail indented under the message.
  for (std::size_t start = 0; start < detail.size();) {
    std::size_t end = std::min(detail.find('\n', start), detail.size());
    stream << "  " << detail.substr(start, end - start) << "\n";
    start = end + 1;
  }
  stream << std::flush;
}

bool TerminalView::ConfirmEmptying(std::string_view situation) {
  if (mayEmpty_) {
    out_ << situation << "\n已给出 --replace-existing：清空后升级。\n" << std::flush;
  } else {
    err_ << situation << "\n未清空，也未升级。确要清空并升级时，请加上 --replace-existing 再运行。\n";
  }
  return mayEmpty_;
}

SourceChoice TerminalView::ChooseSourceCopy(std::string_view situation) {
  if (sourceAsGiven_) {
    out_ << situation << "\n已给出 --source-as-given：升级所给的文件。\n" << std::flush;
    return SourceChoice::Chosen;
  }
  err_ << situation << "\n升级没有开始。要升级较新的副本，请把它作为 --source 再运行；"
       << "确要升级所给的较旧的文件，请加上 --source-as-given 再运行。\n";
  return SourceChoice::None;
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
    out_ << std::setw(2) << row + 1 << ". " << captions_[row] << " … " << status << "\n" << std::flush;
    drawnPosition_ = -1;
  }
}

void TerminalView::SetTaskElapsed(int row, std::string_view elapsed) {
  ClearLiveLine();
  out_ << std::setw(2) << row + 1 << ". " << captions_[row] << " " << statuses_[row] << " " << elapsed << "\n"
       << std::flush;
}

std::optional<std::string> TerminalView::AskSourcePassword(int attempt) {
  if (attempt > kPasswordTries || !platform::InputIsTerminal()) return std::nullopt;
  ClearLiveLine();
  err_ << (attempt > 1 ? "密码不对。" : "2.3数据文件设有数据库密码，设置中的密码打不开它。")
       << "请输入2.3数据文件自己的密码（不是SQL Server的密码，直接回车则不升级）：" << std::flush;
  std::string password = platform::ReadHiddenLine();
  err_ << "\n";
  if (password.empty()) return std::nullopt;
  return password;
}

void TerminalView::SourcePasswordAccepted(const std::string&) {
  err_ << "密码正确。下次可用环境变量 ZV_SOURCE_DB_PASSWORD 或设置 SourceDbPassword 给出它，不再询问。\n";
}

}  // namespace zv
