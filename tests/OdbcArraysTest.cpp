#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempDir.h"
#include "TestTarget.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/Query.h"

using namespace zv;

namespace {

// Rows through the SQLite ODBC driver, which takes parameter arrays, into a table whose key
// refuses a second row with the same id.
class OdbcArraysTest : public ::testing::Test {
 protected:
  OdbcArraysTest() {
    SqliteConnection(path_, true).RunScript("create table Goods (GoodsID int not null primary key, Name nvarchar(20));");
    db_ = std::make_unique<OdbcConnection>(SqliteOdbcConnectionString(path_), EmbeddedDialect());
  }

  // Appends goods `id` as the record "货品 <record>" of the 2.3 file.
  void Append(int id, int record) {
    db_->RecordInHand("kx_Goods 货品编号 G" + std::to_string(record));
    Query q(*db_);
    q.SetSql("select top 0 * from Goods");
    q.Open();
    q.Append();
    q.FieldByName("GoodsID").SetAsInteger(id);
    q.FieldByName("Name").SetAsString("货品" + std::to_string(id));
    q.Post();
  }

  // The rows another program finds committed.
  std::int64_t Committed() {
    SqliteConnection other(path_);
    return modes::ReadInteger(other.Select("select count(*) from Goods").rows[0][0]);
  }

  TempDir dir_;
  std::string path_ = dir_.File("t.db");
  std::unique_ptr<OdbcConnection> db_;
};

}  // namespace

// Rows wait and go in arrays: a read sends them first, and nothing is committed before the
// batch is.
TEST_F(OdbcArraysTest, RowsGoInArraysAndAReadSendsThemFirst) {
  std::uint64_t before = db_->Traffic().executes;
  for (int id = 1; id <= 2500; ++id) Append(id, id);
  EXPECT_EQ(modes::ReadInteger(db_->Select("select count(*) from Goods").rows[0][0]), 2500);
  EXPECT_EQ(db_->Traffic().executes - before, 4u) << "2,500 rows in arrays of 1,000, 1,000 and 500, and a select";
  EXPECT_EQ(db_->Traffic().commits, 0u);
  db_->CommitWrites();
  EXPECT_EQ(Committed(), 2500);
}

// A row refused inside an array, wherever it stands there: the rows written before it are
// committed, the ones after it are not, and the error names its 2.3 record.
TEST_F(OdbcArraysTest, ARefusedRowIsNamedAndTheRowsBeforeItStay) {
  constexpr int kTaken = 999'999;
  for (int refused : {1, 1001, 1500, 2000}) {  // first of the first array; first, middle and last of the second
    db_.reset();
    SqliteConnection seeded(path_);
    seeded.Execute("delete from Goods");
    seeded.Execute("insert into Goods (GoodsID, Name) values (?, 'seed')", {std::int64_t{kTaken}});
    seeded.CommitWrites();
    db_ = std::make_unique<OdbcConnection>(SqliteOdbcConnectionString(path_), EmbeddedDialect());
    std::string message;
    try {
      for (int record = 1; record <= 2100; ++record) Append(record == refused ? kTaken : record, record);
      db_->CommitWrites();
    } catch (const TargetError& e) {
      message = e.what();
    }
    EXPECT_EQ(message.rfind("写入 kx_Goods 货品编号 G" + std::to_string(refused) + " 时出错：", 0), 0u)
        << refused << ": " << message;
    EXPECT_EQ(Committed(), refused) << "the seed and the rows before the refused one";
  }
}

// A stop ends the run after the record in hand: what waits in an array is sent and committed.
TEST_F(OdbcArraysTest, AStopInTheMiddleOfAnArrayKeepsEveryRowWritten) {
  for (int id = 1; id <= 1500; ++id) Append(id, id);
  db_->CommitWrites();
  EXPECT_EQ(Committed(), 1500);
}

// A crash of the program (SIGKILL: nothing is sent or committed afterwards) loses at most the
// batch not yet committed; what is committed is the rows written first, without a gap.
TEST_F(OdbcArraysTest, AKilledProgramLosesAtMostTheOpenBatch) {
  constexpr int kWritten = 25'000;
  db_.reset();
  pid_t child = fork();
  if (child == 0) {
    db_ = std::make_unique<OdbcConnection>(SqliteOdbcConnectionString(path_), EmbeddedDialect());
    for (int id = 1; id <= kWritten; ++id) Append(id, id);
    raise(SIGKILL);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  std::int64_t kept = Committed();
  EXPECT_GE(kept, kWritten - static_cast<std::int64_t>(OdbcConnection::kBatchRows));
  EXPECT_LE(kept, kWritten);
  SqliteConnection other(path_);
  EXPECT_EQ(modes::ReadInteger(other.Select("select coalesce(max(GoodsID), 0) from Goods").rows[0][0]), kept);
}
