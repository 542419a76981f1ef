#include "app/UpgradeForm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "TempDir.h"
#include "upgrade/StandardOpener.h"
#include "window/StubPickers.h"
#include "window/StubRegistry.h"

namespace {

using Box = zv::FormFace::Box;

// A window without controls: its boxes are texts, and it keeps the messages it was given.
class TextFace : public zv::FormFace {
 public:
  std::map<Box, std::string> boxes;
  std::vector<std::string> messages;

  std::string Text(Box box) const override { return boxes.contains(box) ? boxes.at(box) : std::string(); }
  void SetText(Box box, std::string_view text) override { boxes[box] = text; }
  void ClearTaskPanel() override {}
  void ShowTaskPanel() override {}
  void ShowSettings() override {}
  void ShowStatus(std::string_view) override {}
  void SetProgress(int, int) override {}
  void AdvanceProgress(int) override {}
  void AddTask(std::string_view) override {}
  void SetTaskStatus(int, std::string_view) override {}
  void SetTaskElapsed(int, std::string_view) override {}
  void MarkTaskDone(int) override {}
  void Message(Icon, const std::string& text, const std::string&) override { messages.push_back(text); }
  bool YesNo(const std::string&) override { return false; }
  void TakeDownQuestion() override {}
  std::optional<std::string> Password(const std::string&) override { return std::nullopt; }
  std::function<void()> DeliveryWake() override { return [] {}; }
  void CloseWindow() override {}
};

#ifdef _WIN32
const std::string kSeparator = "\\";
#else
const std::string kSeparator = "/";
#endif

}  // namespace

// The folders the form writes into its boxes are in the system's own separators, with one
// at the end, also under a Chinese name: the 2.3 file's "pic" beside it, and a folder picked.
TEST(UpgradeForm, FoldersAreShownAsTheSystemWritesThem) {
  TempDir folder;
  std::filesystem::create_directories(zv::PathFromUtf8(folder.File("店铺/pic")));
  StubPickers pickers;
  pickers.file = folder.File("店铺") + kSeparator + "db23.mdb";
  std::ofstream(zv::PathFromUtf8(*pickers.file)) << "x";
  pickers.folder = folder.File("文件");
  StubRegistry registry;
  zv::StandardOpener opener;
  TextFace face;
  zv::UpgradeForm form(face, opener, zv::AppSettings{}, registry, pickers);
  form.FillBoxes();
  form.PickSourceFile();
  form.PickFolder(Box::PicturesTo);
  EXPECT_EQ(face.Text(Box::SourceFile), *pickers.file);
  EXPECT_EQ(face.Text(Box::PicturesFrom), folder.File("店铺") + kSeparator + "pic" + kSeparator);
  EXPECT_EQ(face.Text(Box::PicturesTo), folder.File("文件") + kSeparator);
  EXPECT_EQ(pickers.folderStartedIn, folder.File("店铺"));
  EXPECT_EQ(face.Text(Box::Login), "sa");
  EXPECT_EQ(face.Text(Box::Database), "zvra30");
  EXPECT_TRUE(face.messages.empty());
}
