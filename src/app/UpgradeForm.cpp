#include "app/UpgradeForm.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <utility>

#include "app/FormTexts.h"
#include "app/Pickers.h"
#include "app/RegistryDefaults.h"
#include "toolkit/Utf8Path.h"
#include "upgrade/OutcomeTexts.h"
#include "upgrade/TargetAddress.h"

namespace zv {
namespace {

using Box = FormFace::Box;

// A folder as its box shows it: in the system's separators, with one at its end.
std::string FolderBoxText(std::filesystem::path folder) {
  return Utf8FromPath(folder.make_preferred()) + static_cast<char>(std::filesystem::path::preferred_separator);
}

// Once the window has filled the 2.3 picture folder itself.
std::string PicturesToWanted(const std::string& picturesFrom) {
  return "2.3的货品图片在“" + picturesFrom + "”，已填入“2.3版路径”。\n"
         "图片只在两个路径都填上时才升级，还要3.0版的图片文件夹。\n"
         "下一步：在接着打开的窗口中选择3.0版的图片文件夹（" + std::string(kPicturesToHint) +
         "）；不升级图片时，请点“取消”，再清空“2.3版路径”。";
}

}  // namespace

UpgradeForm::UpgradeForm(FormFace& face, ConnectionOpener& opener, AppSettings settings, RegistryDefaults& registry,
                         ServerDiscovery& discovery, Pickers& pickers)
    : face_(face),
      opener_(opener),
      settings_(std::move(settings)),
      registry_(registry),
      pickers_(pickers),
      search_(discovery) {}

// The boxes as they were at the last start; the defaults where nothing was remembered.
void UpgradeForm::FillBoxes() {
  const AppSettings::Boxes& kept = settings_.boxes;
  const std::pair<Box, std::string> boxes[] = {
      {Box::Server, kept.server},
      {Box::Login, kept.login.empty() ? "sa" : kept.login},
      {Box::Database, kept.database.empty() ? "zvra30" : kept.database},
      {Box::SourceFile, kept.sourceFile},
      {Box::PicturesFrom, kept.picturesFrom},
      {Box::PicturesTo, kept.picturesTo},
  };
  for (const auto& [box, text] : boxes) face_.SetText(box, text);
  PictureFoldersChanged();
}

void UpgradeForm::FillRegistryDefaults() {
  Guarded([this] {
    std::optional<std::string> file = registry_.TakeSourceFile();
    if (!file || !face_.Text(Box::SourceFile).empty()) return;
    face_.SetText(Box::SourceFile, *file);
    OfferPictureFolder();
  });
}

// The folder of the 2.3 file named in its box, when that folder exists.
std::string UpgradeForm::SourceFolder() const {
  std::filesystem::path folder = PathFromUtf8(face_.Text(Box::SourceFile)).parent_path();
  std::error_code error;
  return !folder.empty() && std::filesystem::is_directory(folder, error) ? Utf8FromPath(folder) : std::string();
}

// The 2.3 installation keeps its pictures in "pic" beside db23.mdb. They are copied only
// into a 3.0 folder as well, which is asked for at once, while the boxes are in hand.
void UpgradeForm::OfferPictureFolder() {
  std::string folder = SourceFolder();
  if (folder.empty() || !face_.Text(Box::PicturesFrom).empty()) return;
  std::error_code error;
  std::filesystem::path pictures = PathFromUtf8(folder) / "pic";
  if (!std::filesystem::is_directory(pictures, error)) return;
  face_.SetText(Box::PicturesFrom, FolderBoxText(pictures));
  if (!face_.Text(Box::PicturesTo).empty()) return;
  face_.Message(FormFace::Icon::None, PicturesToWanted(face_.Text(Box::PicturesFrom)), {});
  PickFolder(Box::PicturesTo);
}

// A drop-down while the search goes on leaves the list as it is: the answers fill it.
void UpgradeForm::ServerListDropsDown() {
  Guarded([this] {
    if (search_.Start(face_.DeliveryWake())) face_.SetServerList(LocalServerChoices(), true);
  });
}

void UpgradeForm::PickSourceFile() {
  Guarded([this] {
    std::optional<std::string> file = pickers_.PickSourceFile();
    if (!file) return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(PathFromUtf8(*file), error)) return ShowMessage("您要导入的数据不存在！");
    face_.SetText(Box::SourceFile, *file);
    OfferPictureFolder();
  });
}

void UpgradeForm::PickFolder(Box box) {
  Guarded([this, box] {
    std::optional<std::string> folder = pickers_.PickFolder(SourceFolder());
    if (folder) face_.SetText(box, FolderBoxText(PathFromUtf8(*folder)));
  });
}

void UpgradeForm::PictureFoldersChanged() {
  liveFolders_.Set(face_.Text(Box::PicturesFrom), face_.Text(Box::PicturesTo));
}

UpgradeSettings UpgradeForm::ReadSettings() const {
  return {
      .server = face_.Text(Box::Server),
      .login = face_.Text(Box::Login),
      .password = face_.Text(Box::Password),
      .database = face_.Text(Box::Database),
      .sourceFile = face_.Text(Box::SourceFile),
      .picturesFrom = face_.Text(Box::PicturesFrom),
      .picturesTo = face_.Text(Box::PicturesTo),
      .sourceDbPassword = settings_.sourceDbPassword,
  };
}

// A settings file that cannot be written costs the next start its boxes, not this run.
void UpgradeForm::RememberBoxes() const {
  UpgradeSettings shown = ReadSettings();
  try {
    AppSettings::RememberBoxes({WithSecretsMasked(shown.server), shown.login, shown.database, shown.sourceFile,
                                shown.picturesFrom, shown.picturesTo});
  } catch (const std::exception&) {
  }
}

// The run goes on its own thread: its events come back to the window's as the face's wake
// has them delivered, and the report file, the error's place and what to do next come with
// its end.
void UpgradeForm::Start(RunKind kind) {
  Guarded([this, kind] {
    if (running_) return;
    RememberBoxes();
    face_.ClearTaskPanel();
    endText_.clear();
    endDetail_.clear();
    closeAtEnd_ = false;
    stopRequested_ = false;
    emptyingDeclined_ = false;
    kind_ = kind;
    PictureFoldersChanged();
    session_ = std::make_unique<RunSession>(*this, opener_, face_.DeliveryWake(),
                                            [this](const RunOutcome& outcome) { RunEnded(outcome); });
    session_->LetGoAtEnd(true);
    session_->Start(kind, ReadSettings(), &liveFolders_);
    running_ = true;
  });
}

// The servers found fill the list. A box of the run delivers the events behind it from its
// own event loop: the session goes (letting go of the 3.0 database) only once the outermost
// delivery is over.
void UpgradeForm::DeliverEvents() {
  if (std::optional<std::vector<std::string>> found = search_.TakeFound()) face_.SetServerList(*found, false);
  if (!session_) return;
  ++delivering_;
  Guarded([this] { session_->DeliverEvents(); });
  if (--delivering_ == 0 && session_ && !session_->Running()) session_.reset();
}

// The end of a run: an error with the task it stopped in, what to do next and the report's
// path; the end message, with a check's verdict. An upgrade that went through, or was
// stopped on closing, closes the window as its message said; every other end brings the
// settings back as they were, to be changed and started again.
void UpgradeForm::RunEnded(const RunOutcome& outcome) {
  running_ = false;
  if (taskListShown_) Tick();  // the whole time, under the end message
  face_.TickEachSecond(false);
  std::string noStopNeeded = TakeDownStopQuestion();
  switch (outcome.ending) {
    case RunOutcome::Ending::NotStarted:
      if (!outcome.error.empty()) {
        ShowError(noStopNeeded + outcome.error);
      } else if (emptyingDeclined_) {
        face_.Message(FormFace::Icon::None, noStopNeeded + kNotEmptied, {});
      } else if (!noStopNeeded.empty()) {
        face_.Message(FormFace::Icon::None, kNoStopNeeded, {});
      }
      return ShowSettingsAgain();
    case RunOutcome::Ending::Failed:
      face_.Message(FormFace::Icon::Error, noStopNeeded + FailureBoxText(outcome), {});
      return ShowSettingsAgain();
    case RunOutcome::Ending::Stopped:
    case RunOutcome::Ending::Done:
      break;
  }
  if (outcome.kind == RunKind::Check && outcome.ending == RunOutcome::Ending::Done) endText_ = CheckEndText(outcome);
  face_.Message(FormFace::Icon::None, noStopNeeded + endText_, endDetail_);
  if (closeAtEnd_ && outcome.kind == RunKind::Upgrade) return face_.CloseWindow();
  ShowSettingsAgain();
}

void UpgradeForm::ShowSettingsAgain() {
  taskListShown_ = false;
  face_.ShowSettings();
}

bool UpgradeForm::MayClose() {
  if (!running_) return true;
  if (!stopRequested_ && !stopQuestionOpen_) Guarded([this] { AskToStop(); });
  return false;
}

// The run waits at its next record while the question stands open, and that time is not
// counted into its task.
void UpgradeForm::AskToStop() {
  session_->PauseForQuestion(true);
  stopQuestionOpen_ = true;
  bool stop = face_.YesNo("数据升级正在进行中，要停止吗？\n停止后，已升级的数据会保留，当前任务及之后的任务不再升级。");
  stopQuestionOpen_ = false;
  // The run may have ended while the question stood open, its session gone with it.
  if (!running_) return;
  stopRequested_ = stop;
  if (stop) session_->RequestStop();
  session_->PauseForQuestion(false);
}

// A question whether to stop, still open when the run ends, has nothing left to stop: it
// goes, and the run's last box says why before what it says of the end.
std::string UpgradeForm::TakeDownStopQuestion() {
  if (!stopQuestionOpen_) return {};
  face_.TakeDownQuestion();
  stopQuestionOpen_ = false;
  return std::string(kNoStopNeeded) + "\n\n";
}

// 否 keeps the file chosen: the user may know why the copy is newer.
SourceChoice UpgradeForm::ChooseSourceCopy(std::string_view situation) {
  return face_.YesNo(std::string(situation) + kWhichSourceCopy) ? SourceChoice::NewerCopy : SourceChoice::Chosen;
}

// 否 is said to have changed nothing once the run has ended, before the settings come back.
bool UpgradeForm::ConfirmEmptying(std::string_view situation) {
  emptyingDeclined_ = !face_.YesNo(std::string(situation) + "\n\n要清空3.0版本数据库并开始升级吗？");
  return !emptyingDeclined_;
}

// The window's 密码 box is the SQL Server's, so the box for the 2.3 file's password says
// whose password it wants.
std::optional<std::string> UpgradeForm::AskSourcePassword(int attempt) {
  std::string prompt = std::string(attempt > 1 ? "输入的密码不对，请再输入一次。\n"
                                               : "2.3数据文件设有数据库密码，设置中的密码打不开它。\n") +
                       "请输入2.3数据文件自己的密码（不是“数据库连接”中的SQL Server密码）：";
  return face_.Password(prompt);
}

// Kept for the rest of this session; written to the settings only when the user agrees.
void UpgradeForm::SourcePasswordAccepted(const std::string& password) {
  settings_.sourceDbPassword = password;
  if (!face_.YesNo("2.3数据文件的密码正确。\n要把它记在设置中，以后不再询问吗？")) return;
  try {
    AppSettings::RememberSourceDbPassword(password);
  } catch (const std::exception& error) {
    face_.Message(FormFace::Icon::Warning, std::string("密码没能记在设置中，下次还会询问：") + error.what(), {});
  }
}

// The button that was pressed, as the window names it.
std::string UpgradeForm::HowToGiveSourcePassword() const {
  return std::string("下一步：再点“") + (kind_ == RunKind::Check ? kCheckButtonCaption : kStartButtonCaption) +
         "”，在询问时输入2.3数据文件自己的密码；不知道密码时，请问为您安装2.3版本的人。";
}

void UpgradeForm::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowError(error.what());
  }
}

void UpgradeForm::ShowError(const std::string& message) {
  face_.Message(FormFace::Icon::Error, WithFullStop(message), {});
}

// Once the task list shows, a message is the run's last word: it shows when the run has
// ended, with what the end adds to it.
void UpgradeForm::ShowMessage(std::string_view text, std::string_view detail) {
  if (running_ && taskListShown_) {
    endText_ = text;
    endDetail_ = detail;
    return;
  }
  face_.Message(FormFace::Icon::None, std::string(text), std::string(detail));
}

// The time taken counts from here: the questions before the tasks are the user's time.
void UpgradeForm::ShowTaskPanel() {
  taskListShown_ = true;
  face_.ShowTaskPanel();
  tasksStarted_ = std::chrono::steady_clock::now();
  Tick();
  face_.TickEachSecond(true);
}

void UpgradeForm::Tick() {
  auto taken = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - tasksStarted_);
  face_.ShowElapsed(ElapsedText(taken));
}

// A new status is a new walk: its count shows once the walk has set its bar.
void UpgradeForm::ShowStatus(std::string_view text) {
  status_ = text;
  position_ = maximum_ = 0;
  ShowStatusLine();
}

void UpgradeForm::SetProgress(int position, int maximum) {
  face_.SetProgress(position, maximum);
  position_ = position;
  maximum_ = maximum;
  ShowStatusLine();
}

void UpgradeForm::StepProgress() { AdvanceProgress(1); }

void UpgradeForm::AdvanceProgress(int steps) {
  face_.AdvanceProgress(steps);
  position_ = std::min(position_ + steps, maximum_);
  ShowStatusLine();
}

void UpgradeForm::ShowStatusLine() { face_.ShowStatus(StatusWithCount(status_, position_, maximum_)); }

void UpgradeForm::AddTask(std::string_view caption) { face_.AddTask(caption); }

void UpgradeForm::SetTaskStatus(int row, std::string_view status) { face_.SetTaskStatus(row, status); }

void UpgradeForm::SetTaskElapsed(int row, std::string_view elapsed) { face_.SetTaskElapsed(row, elapsed); }

void UpgradeForm::MarkTaskDone(int row) { face_.MarkTaskDone(row); }

// After "升级完毕！" (or a stop) the window closes once the run has ended. A check keeps it.
void UpgradeForm::CloseView() { closeAtEnd_ = true; }

}  // namespace zv
