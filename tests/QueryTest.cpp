/*
 * Runs the dataset-style Query class against a fresh SQLite-backed test target and checks what
 * reaches the database. Each test fills tables through an append on an empty select or through
 * plain SQL, then reads the result back with new queries, so the assertions see stored values as
 * well as the ones a query still holds. The calls follow a fixed order: SetSql, then Open or
 * ExecSQL, then Append or Edit, field assignments and Post. Refused input must surface as Error
 * and leave the tables unchanged.
 */
#include "toolkit/Query.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestTarget.h"
#include "toolkit/Error.h"

using namespace zv;

namespace {

// Goods has a primary key and Log has none, which separates the two ways an edit can find its row.
// The short widths (6 bytes, 4 characters) let small literals trigger cutting.
constexpr const char* kSchema = R"(
create table Goods (
  GoodsID   int not null primary key,
  GoodsNO   varchar(6) default '',
  Name      nvarchar(4) default '',
  Remark    ntext,
  Qty       int default 7,
  Small     tinyint,
  Weight    float,
  Price     money default 0,
  RegTime   datetime,
  bStop     bit default 0
);
create table Log (Who nvarchar(10), What nvarchar(50), N int);
create table Dates (Small smalldatetime, Full datetime);
)";

class QueryTest : public ::testing::Test {
 protected:
  QueryTest() : db_(Create(dir_.File("t.db"))) {}

  // The SqliteConnection is a temporary that is gone at the end of its statement, so the schema is
  // in the file before OpenTestTarget opens the same path.
  static std::unique_ptr<Connection> Create(const std::string& path) {
    SqliteConnection(path, true).RunScript(kSchema);
    return OpenTestTarget(path);
  }

  // Appends one Goods row through the empty result, as the steps do.
  void AppendGoods(int id, const std::vector<std::pair<const char*, const char*>>& texts) {
    // Only the columns named here are assigned, so the others are left to the table's defaults.
    // With an id already in use, the error may come from Post or only from a later CommitWrites,
    // depending on the target.
    Query q(*db_);
    q.SetSql("select top 0 * from Goods");
    q.Open();
    q.Append();
    q.FieldByName("GoodsID").SetAsInteger(id);
    for (auto [name, text] : texts) q.FieldByName(name).SetAsString(text);
    q.Post();
  }

  // Returns the query already open on its first row, so callers can read a field straight from the
  // temporary within one expression.
  Query Select(const std::string& sql) {
    Query q(*db_);
    q.SetSql(sql);
    q.Open();
    return q;
  }

  std::int64_t Count(const std::string& table) { return Select("select count(*) as n from " + table).FieldByName("n").AsInteger(); }

  // Must stay declared before db_: members are built in this order, and Create needs the
  // directory's path while db_ is being initialised.
  TempDir dir_;
  std::unique_ptr<Connection> db_;
};

}  // namespace

TEST_F(QueryTest, AppendedRowCarriesOnlyTheSetColumnsOthersTakeDefaults) {
  // The c_str() of the temporary Remark string stays valid because the temporary lives until the
  // whole call ends. GoodsNO needs 3 + 2 + 2 = 7 bytes in code page 936, one more than the column
  // holds, so the last character goes entirely and 5 bytes remain.
  AppendGoods(1, {{"Name", "店铺名称很长"}, {"GoodsNO", "ABC店铺"}, {"Price", "19.99"}, {"RegTime", "2011-01-02 03:04:05"},
                  {"Weight", ""}, {"bStop", "t"}, {"Remark", std::string(100000, 'm').c_str()}});
  Query q = Select("select * from Goods where GoodsID=1");
  ASSERT_EQ(q.RecordCount(), 1);
  EXPECT_EQ(q.FieldByName("name").AsString(), "店铺名称");      // cut to 4 characters
  EXPECT_EQ(q.FieldByName("GOODSNO").AsString(), "ABC店");      // cut to 6 bytes of code page 936
  EXPECT_EQ(q.FieldByName("Qty").AsInteger(), 7);               // the table's default
  EXPECT_TRUE(q.FieldByName("Weight").IsNull());                // empty text stores NULL
  // Money counts ten-thousandths: 19.99 * 10000 = 199900.
  EXPECT_EQ(q.FieldByName("Price").AsCurrency(), Money{199900});
  EXPECT_EQ(q.FieldByName("Price").AsString(), "19.99");
  EXPECT_EQ(q.FieldByName("RegTime").AsString(), "2011-01-02 03:04:05");
  EXPECT_TRUE(q.FieldByName("bStop").AsBoolean());
  EXPECT_EQ(q.FieldByName("Remark").AsString().size(), 100000u);
  EXPECT_EQ(q.FieldByName("Small").AsInteger(), 0);             // NULL reads as 0
  // A NULL date reads as day zero of the date type, just as a NULL number reads as 0.
  EXPECT_EQ(q.FieldByName("Small").AsDateTime().ToText(), "1899-12-30");
}

TEST_F(QueryTest, NullCopiedAsTextStaysEmptyInTextAndNullElsewhere) {
  AppendGoods(1, {});
  Query source = Select("select Small, Remark from Goods");
  // Both NULLs become empty strings here. They are kept in named variables because AppendGoods
  // receives bare pointers into them.
  std::string small = source.FieldByName("Small").AsString();
  std::string remark = source.FieldByName("Remark").AsString();
  AppendGoods(2, {{"Weight", small.c_str()}, {"Name", remark.c_str()}, {"RegTime", small.c_str()}});
  Query copy = Select("select * from Goods where GoodsID=2");
  EXPECT_TRUE(copy.FieldByName("Weight").IsNull());
  EXPECT_TRUE(copy.FieldByName("RegTime").IsNull());
  // Empty text turns into NULL for the float and datetime columns, but an nvarchar column stores
  // it as an empty string.
  EXPECT_FALSE(copy.FieldByName("Name").IsNull());
  EXPECT_EQ(copy.FieldByName("Name").AsString(), "");
}

TEST_F(QueryTest, BrowsingWalksEveryRowAndNamesAreCaseInsensitive) {
  for (int id : {3, 1, 2}) AppendGoods(id, {});
  Query q = Select("select GoodsID from Goods order by GoodsID");
  EXPECT_EQ(q.RecordCount(), 3);
  std::vector<std::int64_t> ids;
  // Open already stands on the first row, so the loop reads before it calls Next. The ids were
  // inserted as 3, 1, 2, so the expected order comes from the order by.
  for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("goodsid").AsInteger());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_THROW(q.FieldByName("Missing"), Error);

  Query empty = Select("select * from Goods where GoodsID=99");
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Eof());
  EXPECT_EQ(empty.RecordCount(), 0);
}

TEST_F(QueryTest, EditUpdatesThatOneRowByItsKey) {
  AppendGoods(1, {{"Name", "甲"}});
  AppendGoods(2, {{"Name", "乙"}});
  Query q = Select("select GoodsID, Name from Goods where GoodsID=2");
  q.Edit();
  q.FieldByName("Name").SetAsString("丙");
  q.Post();
  // The open query shows the new value itself after Post, without being opened again.
  EXPECT_EQ(q.FieldByName("Name").AsString(), "丙");
  EXPECT_EQ(Select("select Name from Goods where GoodsID=1").FieldByName("Name").AsString(), "甲");
  EXPECT_EQ(Select("select Name from Goods where GoodsID=2").FieldByName("Name").AsString(), "丙");
}

TEST_F(QueryTest, EditWithoutAKeyFindsTheRowByItsValues) {
  // N is NULL in every row, so finding a row by its old values has to match NULL with NULL, which
  // a plain SQL equals would not do.
  db_->Execute("insert into Log (Who, What, N) values ('a', 'x', null), ('b', 'x', null), ('b', 'x', null)");
  Query q = Select("select * from Log where Who='a'");
  q.Edit();
  q.FieldByName("N").SetAsInteger(5);
  q.Post();
  EXPECT_EQ(Select("select N from Log where Who='a'").FieldByName("N").AsInteger(), 5);
  EXPECT_TRUE(Select("select N from Log where Who='b'").FieldByName("N").IsNull());

  Query twin = Select("select * from Log where Who='b'");
  twin.Edit();
  twin.FieldByName("N").SetAsInteger(6);
  EXPECT_THROW(twin.Post(), Error);  // two rows look the same: neither is changed
  EXPECT_EQ(Select("select count(*) as n from Log where N=6").FieldByName("n").AsInteger(), 0);
}

TEST_F(QueryTest, BadInputGivesAClearErrorAndChangesNothing) {
  Query q(*db_);
  q.SetSql("select * from NoSuchTable");
  EXPECT_THROW(q.Open(), Error);
  q.SetSql("select NoSuchColumn from Goods");
  EXPECT_THROW(q.Open(), Error);

  q.SetSql("select top 0 * from Goods");
  q.Open();
  q.Append();
  q.FieldByName("GoodsID").SetAsInteger(1);
  try {
    q.FieldByName("Qty").SetAsString("12a");
    FAIL() << "a text that is not a number was stored";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Goods.Qty 不是整数：\"12a\"");
  }
  // A tinyint holds 0 to 255, so 300 is refused at the assignment, before any Post.
  EXPECT_THROW(q.FieldByName("Small").SetAsInteger(300), Error);
  EXPECT_THROW(q.FieldByName("Nope"), Error);
  EXPECT_EQ(Count("Goods"), 0);

  q.SetSql("select top 0 * from Missing");
  EXPECT_THROW(q.Open(), Error);
}

TEST_F(QueryTest, PostedRowsStayWhenALaterStatementFails) {
  AppendGoods(1, {});
  // The key is taken: refused at once, or where rows travel in arrays once they are sent.
  EXPECT_THROW(
      {
        AppendGoods(1, {});
        db_->CommitWrites();
      },
      Error);
  // A second connection sees only committed rows, so a count of 1 shows that the first row
  // survived the failed duplicate.
  SqliteConnection other(dir_.File("t.db"));
  Query q(other);
  q.SetSql("select count(*) as n from Goods");
  q.Open();
  EXPECT_EQ(q.FieldByName("n").AsInteger(), 1);
}

TEST_F(QueryTest, ExecSqlRunsSeveralLinesAsOneBatch) {
  AppendGoods(1, {{"Name", "甲"}});
  AppendGoods(2, {{"Name", "乙"}});
  Query q(*db_);
  // The question mark inside the quoted text is not a parameter mark. The two values therefore go
  // to Name and to the last GoodsID, and the doubled quote is stored as one.
  q.SetSql("update Goods set Name=? where GoodsID=1\nupdate Goods set Remark='O''Neil?' where GoodsID=?",
           {std::string("丙"), std::int64_t{2}});
  q.ExecSQL();
  EXPECT_EQ(Select("select Name from Goods where GoodsID=1").FieldByName("Name").AsString(), "丙");
  EXPECT_EQ(Select("select Remark from Goods where GoodsID=2").FieldByName("Remark").AsString(), "O'Neil?");

  q.SetSql("update Goods set Name=? where GoodsID=1\nupdate NoSuchTable set x=1", {std::string("丁")});
  EXPECT_THROW(q.ExecSQL(), Error);
  // The first update was valid, yet Name is still the earlier value: a failing line undoes the
  // whole batch.
  EXPECT_EQ(Select("select Name from Goods where GoodsID=1").FieldByName("Name").AsString(), "丙");

  // A value beyond the batch's marks is refused before anything runs.
  q.SetSql("update Goods set Name=? where GoodsID=1\nupdate Goods set Remark='?' where GoodsID=2",
           {std::string("戊"), std::string("己")});
  EXPECT_THROW(q.ExecSQL(), Error);
  EXPECT_EQ(Select("select Name from Goods where GoodsID=1").FieldByName("Name").AsString(), "丙");
}

TEST_F(QueryTest, EmptySelectOfATableNeedsNoRoundTrip) {
  Query q(*db_);
  q.SetSql("select top 0 * from Goods");
  q.Open();
  // Taken after the first Open, so whatever that one had to send is not counted.
  auto before = db_->StatementsSent();
  for (int i = 0; i < 10; ++i) {
    q.Close();
    q.SetSql("select top 0 * from Goods");
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
  }
  EXPECT_EQ(db_->StatementsSent(), before);
  // Column types are known even though the result has no rows.
  EXPECT_EQ(q.FieldByName("bstop").Column().kind, ColumnKind::Boolean);
}

// Each date column holds the dates of its declared type, as the server would take them:
// smalldatetime 1900-01-01 to 2079-06-06, datetime from 1753-01-01. A date outside is refused
// with its column and value, and nothing is written.
TEST_F(QueryTest, ADateColumnRefusesTheDatesItsTypeCannotHold) {
  const std::string small = "不在3.0的日期范围内（1900-01-01至2079-06-06）";
  const std::string full = "不在3.0的日期范围内（1753-01-01至9999-12-31）";
  struct Case {
    const char* column;
    DateTime date;
    std::string refusal;  // empty: written
  } cases[] = {
      {"Small", DateTime::FromParts(1899, 12, 31, 23, 59, 59), "Dates.Small " + small + "：\"1899-12-31 23:59:59\""},
      {"Small", DateTime::FromParts(1900, 1, 1), ""},
      {"Small", DateTime::FromParts(2079, 6, 6, 23, 59), ""},
      {"Small", DateTime::FromParts(2079, 6, 7), "Dates.Small " + small + "：\"2079-06-07\""},
      {"Full", DateTime::FromParts(1752, 12, 31, 23, 59, 59), "Dates.Full " + full + "：\"1752-12-31 23:59:59\""},
      {"Full", DateTime::FromParts(1753, 1, 1), ""},
      {"Full", DateTime::FromParts(9999, 12, 31, 23, 59, 59), ""},
      {"Full", DateTime::FromParts(100, 1, 1), "Dates.Full " + full + "：\"0100-01-01\""},
  };
  int written = 0;
  for (const Case& c : cases) {
    Query q(*db_);
    q.SetSql("select top 0 * from Dates");
    q.Open();
    q.Append();
    try {
      q.FieldByName(c.column).SetAsDateTime(c.date);
      q.Post();
      // Reached only when both the assignment and Post succeeded, so a refusal from either leaves
      // the count alone. Four of the eight cases get here.
      ++written;
      EXPECT_EQ(c.refusal, "") << c.date.ToText();
    } catch (const FieldError& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
  }
  EXPECT_EQ(Count("Dates"), written);
  EXPECT_EQ(written, 4);
}

// A varchar column keeps what its database's code page holds (936 for the stand-in, read
// through ODBC as from a server): a text with a character outside it is noted for the
// report; an nvarchar column keeps every character.
TEST_F(QueryTest, TextsAVarcharColumnCannotKeepWholeAreNoted) {
  EXPECT_EQ(db_->CodePage(), 936u);
  // All three characters exist in code page 936 at two bytes each, filling the 6 bytes exactly, so
  // nothing is noted for this row.
  AppendGoods(1, {{"GoodsNO", "ㄅ中é"}});
  // These four bytes are one emoji in UTF-8, which code page 936 lacks. GoodsNO is noted here and
  // again in row 3, giving 2, while the nvarchar Name adds no entry.
  AppendGoods(2, {{"GoodsNO", "\xF0\x9F\x98\x80"}, {"Name", "\xF0\x9F\x98\x80"}});
  AppendGoods(3, {{"GoodsNO", "a\xF0\x9F\x98\x80"}});
  EXPECT_EQ(db_->LostCharacters().Counts(), (std::map<std::string, int>{{"Goods.GoodsNO", 2}}));
}
