/*
 * Runs the upgrade steps for mail templates, office notes and pictures on small hand-made 2.3
 * tables and compares the 3.0 rows, progress and notices they leave. Tests fill the source with
 * Add, execute steps through Run and read the target back with Rows; context_, which exists once
 * Run has been called, carries the folders in and the notices, failed records and unresolved
 * lookups out. Picture tests also lay real files below root_ and list them after the copy. The
 * last part repeats one picture test over several links and a named pipe.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "StepTest.h"
#include "FileSizeLimit.h"
#include "steps/PictureFiles.h"
#include "steps/Steps.h"
#include "toolkit/Error.h"
#include "toolkit/PictureFolders.h"

using namespace zv;

namespace {

namespace fs = std::filesystem;
using Text = std::string;

class TemplatesNotesPicturesTest : public StepTest {
 protected:
  // The goods G1, then the pictures with the folders given.
  void RunPictures(const PictureFolders& folders) {
    // UpgradeGoods comes first because the pictures look up their GoodsNO among the goods already
    // written. The folders are set between the two steps since context_ is there only after Run.
    // It keeps a bare pointer, so `folders` must outlive every later UpgradePictures call on the
    // same context.
    AddGoods("G1");
    Run({UpgradeGoods});
    context_->pictureFolders = &folders;
    UpgradePictures(*context_);
  }

  // The title is derived from the file name, so a row read back shows which picture its title came
  // from: "1001.jpg" gets "1001.jpg 的标题".
  void AddPicture(const char* picIndex, Value goodsNo = Text("G1")) {
    Add("kx_Pic_Path", {{"GoodsNO", goodsNo}, {"Title", Text(picIndex) + " 的标题"}, {"PicIndex", Text(picIndex)}});
  }

  // A file below the test folder, with its parent folders.
  void Write(const fs::path& relative, const std::string& bytes) {
    fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // A file that cannot be opened leaves `file` in a failed state and gives "(none)", while an
  // empty file gives "", so a test can tell the two apart. Links are followed.
  std::string Read(const fs::path& relative) const {
    std::ifstream file(root_ / relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return file ? bytes.str() : "(none)";
  }

  // Every file below the picture test folder, relative to it, in order.
  std::vector<std::string> Files() const {
    // Folders are not listed, so a test that cares about an empty or newly made folder has to
    // check it separately. The iterator throws if root_ does not exist, so something must have
    // been written below it first. Sorting is needed because the iteration order is unspecified.
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_)) {
      if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(root_).generic_string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }

  std::string Notices() const {
    std::string all;
    for (const std::string& notice : context_->notices) all += notice + "\n";
    return all;
  }

  // Members are initialised in the order declared, so root_ has to stay above pic_ and file_,
  // which are built from it. These are names only: a test creates the folders it needs, and leaves
  // out/file uncreated to test a missing target. The closing "/" is one of the two spellings a
  // user may give.
  fs::path root_ = fs::path(dir_.File("pictures"));
  std::string pic_ = (root_ / "pic").string() + "/";
  std::string file_ = (root_ / "out" / "file").string() + "/";
};

// Folders that change after the first picture, as a window box edited during the run does.
class ChangingFolders : public PictureFolders {
 public:
  ChangingFolders(std::string from, std::string firstTo, std::string laterTo)
      : from_(std::move(from)), firstTo_(std::move(firstTo)), laterTo_(std::move(laterTo)) {}
  std::string From() const override { return from_; }
  // The switch counts calls, not pictures: the first call gets firstTo_ and each later one
  // laterTo_. A step that asked twice for the first picture would already send it to the later
  // folder.
  std::string To() const override { return asked_++ == 0 ? firstTo_ : laterTo_; }

 private:
  std::string from_, firstTo_, laterTo_;
  // Mutable because To() is const yet has to count its calls.
  mutable int asked_ = 0;
};

}  // namespace

// Each case is one template, with the title and body expected after rewording. The nested case
// shows that replaced text forms no new match: in 商商品品 the inner 商品 becomes 货品, giving 商货品品, and
// the outer characters stay. Placeholders such as {运单号} come through unchanged, and a null name or
// content becomes an empty text.
TEST_F(TemplatesNotesPicturesTest, TemplatesAreRewordedInTitleAndBodyButKeepTheirName) {
  struct Case {
    Value name, content;
    const char* title;
    const char* body;
  } cases[] = {
      {Text("发货通知"), Text("您的商品已发出，包裹编号：{运单号}。"), "发货通知", "您的货品已发出，货运单号：{运单号}。"},
      {Text("商品到货"), Text("货品已到，商品很多"), "货品到货", "货品已到，货品很多"},
      {Text("收款"), Text("实际收款实际收款：{金额}"), "收款", "实收金额实收金额：{金额}"},
      {Text("全部"), Text("商品|包裹编号|发货方式|实际收款|交易编码"), "全部", "货品|货运单号|货运方式|实收金额|订单编号"},
      {Text("嵌套"), Text("商商品品 交易交易编码编码"), "嵌套", "商货品品 交易订单编号编码"},
      {Text("Plain 'text'"), Text("Dear buyer, nothing to reword."), "Plain 'text'", "Dear buyer, nothing to reword."},
      {Text("空"), Text(""), "空", ""},
      {std::monostate{}, std::monostate{}, "", ""},
  };
  for (const Case& c : cases) Add("kx_MailTemplate", {{"Name", c.name}, {"Content", c.content}});
  Run({UpgradeMailTemplates});
  Table rows = Rows("select TemplateID, MailTitle, MailBody, bHTML, TemplateName from G_Cfg_MailTemplate "
                    "order by TemplateID");
  // An assertion, not an expectation, because the loop below indexes `cases` by row number. It
  // also relies on TemplateID rising in the order the templates were added.
  ASSERT_EQ(rows.size(), std::size(cases));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i][1], cases[i].title);
    EXPECT_EQ(rows[i][2], cases[i].body);
    EXPECT_EQ(rows[i][3], "False");
    // TemplateName holds the name before rewording: the second case has the title 货品到货 but still
    // the name 商品到货.
    EXPECT_EQ(rows[i][4], modes::ReadString(cases[i].name));
    if (i > 0) {
      EXPECT_NE(rows[i][0], rows[i - 1][0]);
    }
  }
  EXPECT_EQ(frame_.statuses, std::vector<std::string>{"升级：kx_MailTemplate"});
  // One progress step and one message pump per record, the records with empty or null texts
  // included.
  EXPECT_EQ(frame_.position, static_cast<int>(std::size(cases)));
  EXPECT_EQ(frame_.messagePumps, static_cast<int>(std::size(cases)));
}

TEST_F(TemplatesNotesPicturesTest, NotesKeepTheirTextsAndTimesAndCarryTheUpgradeEditor) {
  Add("kx_Notes", {{"title", Text("月底盘点")}, {"content", Text("盘点 A 区")},
                   {"warningDateTime", DateTime::FromParts(2011, 1, 28, 15, 0)},
                   {"Time", DateTime::FromParts(2011, 1, 20, 9, 12, 5)}});
  Add("kx_Notes", {{"title", Text("")}, {"content", Text("标题为空")}, {"Time", DateTime::FromParts(2011, 2, 1)}});
  // 1899-12-30 is day zero of Access dates, so this is a time of day without a date. It has to
  // arrive as it stands, not as null.
  Add("kx_Notes", {{"title", Text("每天提醒")}, {"warningDateTime", DateTime::FromParts(1899, 12, 30, 17, 30)}});
  Run({UpgradeOfficeNotes});
  // A null reads back as "", just like an empty text, so the sixth column tells them apart. It
  // joins two digits, the first 1 when WarningTime is null and the second 1 when RegTime is: "10"
  // for the note without a warning, "01" for the one without a time.
  EXPECT_EQ(Rows("select Summary, Body, Editer, WarningTime, RegTime, (WarningTime is null) || (RegTime is null), "
                 "ClassID, bWarned from G_OA_Notes order by NoteID"),
            (Table{{"月底盘点", "盘点 A 区", "2.3个人版升级", "2011-01-28 15:00:00", "2011-01-20 09:12:05", "00", "0", "False"},
                   {"", "标题为空", "2.3个人版升级", "", "2011-02-01", "10", "0", "False"},
                   {"每天提醒", "", "2.3个人版升级", "1899-12-30 17:30:00", "", "01", "0", "False"}}));
  EXPECT_EQ(frame_.statuses, std::vector<std::string>{"升级：kx_Notes"});
}

namespace {

// The real target, but a row holding `refused` is refused as a SQL Server refuses a value it
// cannot store (SQLSTATE 22001 and its kin).
class RefusingTarget : public Connection {
 public:
  RefusingTarget(std::unique_ptr<Connection> target, std::string refused)
      : target_(std::move(target)), refused_(std::move(refused)) {}

  ResultSet Select(const std::string& sql, const std::vector<Value>& params) override {
    return target_->Select(sql, params);
  }
  std::int64_t Execute(const std::string& sql, const std::vector<Value>& params) override {
    return target_->Execute(sql, params);
  }
  std::int64_t ExecuteRow(const std::string& sql, const Row& row, const std::vector<char>& picked) override {
    // A cell is refused when its whole value equals the text, not when it merely contains it. Only
    // ExecuteRow checks this; Execute and ExecuteBatch pass everything on.
    if (std::find(row.begin(), row.end(), Value(refused_)) != row.end()) {
      throw ValueRefused("3.0版本数据库不接受其中的一个值：String or binary data would be truncated.");
    }
    return target_->ExecuteRow(sql, row, picked);
  }
  void ExecuteBatch(const std::vector<BatchStatement>& statements) override { target_->ExecuteBatch(statements); }
  void CallProcedure(const std::string& name, std::vector<ProcedureParam>& params) override {
    target_->CallProcedure(name, params);
  }
  const TableInfo& Table(const std::string& name) override { return target_->Table(name); }
  std::uint64_t StatementsSent() const override { return target_->StatementsSent(); }

 private:
  std::unique_ptr<Connection> target_;
  std::string refused_;
};

}  // namespace

// A value the server refuses is the 2.3 record's: the run stops naming it with the records
// before it kept; a trial lists it and goes on.
TEST_F(TemplatesNotesPicturesTest, AValueTheServerRefusesNamesItsRecord) {
  // Both passes share one fixture, so the context and source tables are made afresh here, or the
  // second pass would see six notes. The target is kept, which is why its rows are deleted at the
  // end of each pass.
  for (bool trial : {false, true}) {
    context_.reset();
    access_.reset();
    source_.tables = mdbgen::Schema23Tables();
    Add("kx_Notes", {{"title", Text("第一条")}});
    Add("kx_Notes", {{"title", Text("过长的标题")}});
    Add("kx_Notes", {{"title", Text("第三条")}});
    // The second pass wraps the wrapper of the first. Both refuse the same text, so the extra
    // layer changes nothing.
    target_ = std::make_unique<RefusingTarget>(std::move(target_), "过长的标题");
    std::string stopped;
    try {
      // An empty step makes Run prepare context_ without upgrading anything, so that
      // skipRecordsThatFail can be set before the real step starts. The unary plus turns the
      // lambda into a plain function pointer.
      Run({+[](UpgradeContext&) {}});
      context_->skipRecordsThatFail = trial;
      UpgradeOfficeNotes(*context_);
    } catch (const SourceValueError& e) {
      stopped = e.what();
    }
    // The same message is expected in both modes, from the failed-record list in a trial and from
    // the exception otherwise. If neither was filled, `named` is empty and the prefix check fails
    // instead of reading past the list. Records are counted from 1, so the second note is 第 2 条.
    std::string named = trial ? (context_->failedRecords.empty() ? "" : context_->failedRecords[0]) : stopped;
    EXPECT_EQ(named.rfind("kx_Notes 第 2 条记录 的一个值写不进3.0：3.0版本数据库不接受其中的一个值：", 0), 0u) << named;
    EXPECT_EQ(stopped.empty(), trial);
    // The real run keeps the first note and does not reach the third; the trial leaves out just
    // the second.
    EXPECT_EQ(Rows("select Summary from G_OA_Notes order by NoteID"),
              trial ? (Table{{"第一条"}, {"第三条"}}) : (Table{{"第一条"}}));
    target_->Execute("delete from G_OA_Notes");
  }
}

TEST_F(TemplatesNotesPicturesTest, EmptyTablesWriteNothing) {
  Run({UpgradeMailTemplates, UpgradeOfficeNotes, UpgradePictures});
  EXPECT_EQ(Rows("select (select count(*) from G_Cfg_MailTemplate) + (select count(*) from G_OA_Notes) + "
                 "(select count(*) from G_Goods_Pic)"),
            (Table{{"0"}}));
  EXPECT_EQ(frame_.position, 0);
  EXPECT_EQ(frame_.maximum, 0);
  EXPECT_TRUE(context_->notices.empty());
}

TEST_F(TemplatesNotesPicturesTest, EveryPictureGetsItsRowWithItsGoodsOrZero) {
  AddPicture("1001.jpg");
  AddPicture("1002.jpg", Text("NOSUCH"));
  Add("kx_Pic_Path", {{"PicIndex", Text("1003.jpg")}});
  FixedPictureFolders none;
  RunPictures(none);
  std::string g1 = Rows("select GoodsID from G_Goods_GoodsList")[0][0];
  EXPECT_EQ(Rows("select PicIndex, PicName, GoodsID from G_Goods_Pic order by PicID"),
            (Table{{"1001.jpg", "1001.jpg 的标题", g1}, {"1002.jpg", "1002.jpg 的标题", "0"}, {"1003.jpg", "", "0"}}));
  // Only NOSUCH counts as unresolved. The third picture has no GoodsNO at all, so it gets goods 0
  // without being counted.
  EXPECT_EQ(context_->unresolvedLookups.Count("G_Goods_GoodsList.GoodsNO"), 1);
  EXPECT_EQ(frame_.statuses.back(), "升级：kx_Pic_Path");
  EXPECT_EQ(frame_.position, 3);
}

TEST_F(TemplatesNotesPicturesTest, AnEmptyFolderCopiesNothingAndSaysNothing) {
  Write("pic/1001.jpg", "jpeg");
  fs::create_directories(file_);
  AddPicture("1001.jpg");
  // Three runs over the same record: no target folder, no source folder, and no folders object at
  // all. Each still writes its row, hence the count of 3.
  FixedPictureFolders onlyFrom(pic_, ""), onlyTo("", file_);
  RunPictures(onlyFrom);
  context_->pictureFolders = &onlyTo;
  UpgradePictures(*context_);
  context_->pictureFolders = nullptr;
  UpgradePictures(*context_);
  EXPECT_EQ(Rows("select count(*) from G_Goods_Pic"), (Table{{"3"}}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"pic/1001.jpg"}));
  EXPECT_TRUE(context_->notices.empty());
}

TEST_F(TemplatesNotesPicturesTest, FilesAreCopiedAndReplacedWhetherOrNotTheFoldersEndInASeparator) {
  Write("pic/1001.jpg", "new 1001");
  Write("pic/1002.jpg", "new 1002");
  Write("out/file/1001.jpg", "old 1001");
  AddPicture("1001.jpg");
  AddPicture("1002.jpg");
  AddPicture("1001.jpg");  // the same file again: copied again over the first copy
  FixedPictureFolders withoutSeparator((root_ / "pic").string(), (root_ / "out" / "file").string());
  RunPictures(withoutSeparator);
  EXPECT_EQ(Files(), (std::vector<std::string>{"out/file/1001.jpg", "out/file/1002.jpg", "pic/1001.jpg",
                                               "pic/1002.jpg"}));
  EXPECT_EQ(Read("out/file/1001.jpg"), "new 1001");
  EXPECT_EQ(Read("out/file/1002.jpg"), "new 1002");
  EXPECT_TRUE(context_->notices.empty()) << Notices();
}

TEST_F(TemplatesNotesPicturesTest, NamesInSubfoldersArriveInTheSameSubfolderWithEitherSeparator) {
  Write("pic/a/b.jpg", "b");
  Write("pic/a/c.jpg", "c");
  Write("pic/d/e/f.jpg", "f");
  fs::create_directories(file_);
  // Backslashes separate like slashes, and "." and empty parts drop out, so the third name arrives
  // as d/e/f.jpg. Only file_ exists beforehand, so the subfolders are made by the copy. Six files
  // are the three sources and their copies.
  for (const char* name : {"a/b.jpg", "a\\c.jpg", "./d//e\\f.jpg"}) AddPicture(name);
  FixedPictureFolders folders(pic_, file_);
  RunPictures(folders);
  EXPECT_EQ(Read("out/file/a/b.jpg"), "b");
  EXPECT_EQ(Read("out/file/a/c.jpg"), "c");
  EXPECT_EQ(Read("out/file/d/e/f.jpg"), "f");
  EXPECT_EQ(Files().size(), 6u);
  EXPECT_TRUE(context_->notices.empty()) << Notices();
}

TEST_F(TemplatesNotesPicturesTest, NamesReachingOutsideTheFoldersAreRefusedAndReported) {
  const char* refused[] = {"../x.jpg", "/etc/passwd", "C:\\x.jpg", "..\\x.jpg", "a/../../x.jpg", "\\x.jpg",
                           "C:x.jpg",  ""};
  // Real files lie where some of these names lead, so a refusal cannot be mistaken for a file that
  // was not found.
  Write("x.jpg", "outside");       // what "../x.jpg" names from the folder below
  Write("pic/C:\\x.jpg", "drive");  // a legal name here, refused as a drive all the same
  Write("pic/C:x.jpg", "drive");
  fs::create_directories(file_);
  std::vector<std::string> before = Files();
  for (const char* name : refused) AddPicture(name);
  FixedPictureFolders folders(pic_, file_);
  RunPictures(folders);
  EXPECT_EQ(Rows("select count(*) from G_Goods_Pic"), (Table{{std::to_string(std::size(refused))}}));
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Read("x.jpg"), "outside");
  EXPECT_TRUE(fs::is_empty(file_));
  // All refusals go into one notice that counts 8 but names only the first five, in record order.
  // The empty name comes last and is therefore not among them.
  ASSERT_EQ(context_->notices.size(), 1u);
  EXPECT_EQ(context_->notices[0],
            "kx_Pic_Path 中有 8 个图片文件未能复制，前 5 个：../x.jpg（文件名指向图片文件夹之外，已拒绝）；"
            "/etc/passwd（文件名指向图片文件夹之外，已拒绝）；C:\\x.jpg（文件名指向图片文件夹之外，已拒绝）；"
            "..\\x.jpg（文件名指向图片文件夹之外，已拒绝）；a/../../x.jpg（文件名指向图片文件夹之外，已拒绝）");
}

TEST_F(TemplatesNotesPicturesTest, FailedCopiesAreCountedAndNamedWithTheirReason) {
  Write("pic/1001.jpg", "1001");
  Write("pic/dir.jpg", "new");
  fs::create_directories(root_ / "out" / "file" / "dir.jpg");  // a folder where the copy should go
  AddPicture("missing.jpg");
  AddPicture("1001.jpg");
  AddPicture("dir.jpg");
  AddPicture("");
  FixedPictureFolders folders(pic_, file_);
  RunPictures(folders);
  EXPECT_EQ(Read("out/file/1001.jpg"), "1001");
  EXPECT_TRUE(fs::is_directory(root_ / "out" / "file" / "dir.jpg"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"out/file/1001.jpg", "pic/1001.jpg", "pic/dir.jpg"}));  // no leftovers
  ASSERT_EQ(context_->notices.size(), 1u);
  // With three failures, fewer than the five a notice names, the list is complete and the words 前
  // 5 个 are absent. An empty name has nothing to show, so its reason stands alone.
  EXPECT_EQ(context_->notices[0],
            "kx_Pic_Path 中有 3 个图片文件未能复制：missing.jpg（2.3图片文件夹中没有此文件）；dir.jpg（复制失败：系统错误 " +
                std::to_string(EISDIR) + "）；（文件名为空）");
}

// A copy whose writing fails (here a cap on the size of the files written, as a full disk
// would) keeps the picture that was there and says why.
TEST_F(TemplatesNotesPicturesTest, ACopyThatCannotBeWrittenKeepsTheOldPicture) {
  Write("pic/P100.jpg", std::string(256 * 1024, 'n'));
  Write("out/file/P100.jpg", "the good picture");
  int reasons[2];
  ASSERT_EQ(pipe(reasons), 0);
  // The size cap is set in a child process so that it does not hold for the rest of the test run.
  // The source has 256 KiB and the cap is 64 KiB, so the copy fails partway. The reason comes back
  // through the pipe.
  pid_t child = fork();
  if (child == 0) {
    LimitOwnFileSize(64 * 1024);
    std::string reason = CopyPictureFile(pic_, file_, "P100.jpg");
    (void)!write(reasons[1], reason.data(), reason.size());
    // Ends the child here, so that it neither goes on with the parent's test nor flushes output
    // buffers and runs exit handlers inherited from it.
    _exit(0);
  }
  // The parent has to close its own writing end, or the read loop would never see the end of the
  // pipe and would hang.
  close(reasons[1]);
  std::string reason;
  char buffer[256];
  for (ssize_t n; (n = read(reasons[0], buffer, sizeof buffer)) > 0;) reason.append(buffer, n);
  close(reasons[0]);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(reason, "复制失败：系统错误 " + std::to_string(EFBIG));
  std::string kept = Read("out/file/P100.jpg");
  // Compared inside EXPECT_TRUE so that a failure prints the size and not the whole picture.
  EXPECT_TRUE(kept == "the good picture") << "now " << kept.size() << " bytes";
  EXPECT_EQ(Files(), (std::vector<std::string>{"out/file/P100.jpg", "pic/P100.jpg"}));  // no partial copy left
}

TEST_F(TemplatesNotesPicturesTest, AMissingFileFolderFailsEachCopyWithoutCreatingIt) {
  Write("pic/1001.jpg", "1001");
  AddPicture("1001.jpg");
  FixedPictureFolders folders(pic_, file_);
  RunPictures(folders);
  // Subfolders below the 3.0 folder are created as needed, but the folder itself is not: a
  // mistyped path should give a notice, not a new folder tree.
  EXPECT_FALSE(fs::exists(root_ / "out"));
  ASSERT_EQ(context_->notices.size(), 1u);
  EXPECT_EQ(context_->notices[0], "kx_Pic_Path 中有 1 个图片文件未能复制：1001.jpg（3.0图片文件夹不存在）");
}

TEST_F(TemplatesNotesPicturesTest, EachPictureTakesTheFoldersAsTheyStandThen) {
  Write("pic/1001.jpg", "1001");
  Write("pic/1002.jpg", "1002");
  fs::create_directories(root_ / "first");
  fs::create_directories(root_ / "later");
  AddPicture("1001.jpg");
  AddPicture("1002.jpg");
  ChangingFolders folders(pic_, (root_ / "first").string(), (root_ / "later").string());
  RunPictures(folders);
  EXPECT_EQ(Files(), (std::vector<std::string>{"first/1001.jpg", "later/1002.jpg", "pic/1001.jpg", "pic/1002.jpg"}));
}

namespace {

// A symbolic link, or a named pipe, laid in the picture folders before the copy.
struct LinkCase {
  // Becomes the end of the test's name, so it must be unique and made of letters and digits.
  const char* name;
  const char* picIndex;
  // Called after the ordinary files and the target folder exist, so it can add to them. A plain
  // function pointer, so the lambdas given here cannot capture.
  void (*lay)(const fs::path& root);
  const char* reason;  // empty: copied
};

// Both paths count from `root`, unlike a relative link target, which would count from the link's
// own folder.
void Link(const fs::path& root, const char* at, const char* to) {
  fs::create_directories((root / at).parent_path());
  fs::create_symlink(root / to, root / at);
}

class PictureLinkTest : public TemplatesNotesPicturesTest, public ::testing::WithParamInterface<LinkCase> {};

}  // namespace

// Nothing outside the two folders is read or written, whatever links lie in them; a refused
// picture keeps its row and is reported with its reason.
TEST_P(PictureLinkTest, NothingIsReadOrWrittenThroughALink) {
  Write("outside/secret.txt", "secret");
  Write("pic/P100.jpg", "picture");
  Write("pic/2011/P101.jpg", "picture");
  fs::create_directories(file_);
  GetParam().lay(root_);
  AddPicture(GetParam().picIndex);
  FixedPictureFolders folders(pic_, file_);
  RunPictures(folders);
  EXPECT_EQ(Rows("select count(*) from G_Goods_Pic"), (Table{{"1"}}));
  std::vector<std::string> outside;
  // The listing catches a new file written through a linked folder; reading secret.txt afterwards
  // catches one overwritten through a linked file.
  for (const auto& entry : fs::directory_iterator(root_ / "outside")) outside.push_back(entry.path().filename());
  EXPECT_EQ(outside, std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(Read("outside/secret.txt"), "secret");
  if (std::string(GetParam().reason).empty()) {
    EXPECT_TRUE(context_->notices.empty()) << Notices();
    // The copy must have replaced a link at the target name with a regular file. Reading alone
    // would not show this, since Read follows links.
    EXPECT_FALSE(fs::is_symlink(root_ / "out" / "file" / GetParam().picIndex));
    EXPECT_EQ(Read(fs::path("out/file") / GetParam().picIndex), "picture");
  } else {
    ASSERT_EQ(context_->notices.size(), 1u);
    EXPECT_EQ(context_->notices[0], std::string("kx_Pic_Path 中有 1 个图片文件未能复制：") + GetParam().picIndex +
                                        "（" + GetParam().reason + "）");
  }
}

// A link on the source side or in a target folder is refused, but one at the target file's own
// name is simply replaced, so that case expects a copy and no reason. The named pipe has no
// writer: opening it for an ordinary blocking read would hang the run instead of failing.
INSTANTIATE_TEST_SUITE_P(
    Links, PictureLinkTest,
    ::testing::Values(
        LinkCase{"SourceFileLinkedOutside", "P102.jpg",
                 [](const fs::path& root) { Link(root, "pic/P102.jpg", "outside/secret.txt"); }, "经过符号链接，已拒绝"},
        LinkCase{"SourceFolderLinkedOutside", "up/secret.txt",
                 [](const fs::path& root) { Link(root, "pic/up", "outside"); }, "经过符号链接，已拒绝"},
        LinkCase{"TargetFolderLinkedOutside", "2011/P101.jpg",
                 [](const fs::path& root) { Link(root, "out/file/2011", "outside"); }, "经过符号链接，已拒绝"},
        LinkCase{"TargetFileLinkedOutside", "P100.jpg",
                 [](const fs::path& root) { Link(root, "out/file/P100.jpg", "outside/secret.txt"); }, ""},
        LinkCase{"LinkAtTheFormerTemporaryName", "P100.jpg",
                 [](const fs::path& root) { Link(root, "out/file/.P100.jpg.copying", "outside/secret.txt"); }, ""},
        LinkCase{"NamedPipe", "pipe.jpg",
                 [](const fs::path& root) { mkfifo((root / "pic" / "pipe.jpg").c_str(), 0644); },
                 "2.3图片文件夹中的此文件不是普通文件，已拒绝"}),
    [](const auto& info) { return std::string(info.param.name); });
