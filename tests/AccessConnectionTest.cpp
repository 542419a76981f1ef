#include "access/AccessConnection.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "toolkit/Error.h"
#include "toolkit/Query.h"

using namespace zv;

namespace {

std::string Sample(const std::string& name) { return std::string(ZV_SAMPLES_DIR) + "/" + name; }

#define REQUIRE_SAMPLES()                                                                       \
  if (!std::filesystem::exists(ZV_SAMPLES_DIR)) GTEST_SKIP() << "no sample Access files at " \
                                                             << ZV_SAMPLES_DIR

Query Open(Connection& connection, const std::string& sql) {
  Query query(connection);
  query.SetSql(sql);
  query.Open();
  return query;
}

}  // namespace

TEST(AccessConnection, PasswordFilesOpenOnlyWithTheirPassword) {
  REQUIRE_SAMPLES();
  for (const char* file : {"access2000-password.mdb", "access2003-password.mdb"}) {
    AccessConnection source(Sample(file), "password");
    EXPECT_EQ(Open(source, "select * from Table1").RecordCount(), 3) << file;
    for (const char* wrong : {"", "Password", "password ", "pelmur"}) {
      EXPECT_THROW(AccessConnection(Sample(file), wrong), Error) << file << " opened with \"" << wrong << "\"";
    }
  }
  for (const char* any : {"", "password", "pelmur"}) {
    AccessConnection source(Sample("access2000-no-password.mdb"), any);
    EXPECT_EQ(Open(source, "select * from Table1").RecordCount(), 3);
  }
}

TEST(AccessConnection, ReadsEveryTypeOfAnAccessMadeFile) {
  REQUIRE_SAMPLES();
  AccessConnection source(Sample("access2000-types.mdb"), "");
  Query q = Open(source, "select * from Table1 order by C desc");
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.FieldByName("A").AsString(), "abcdefg");
  EXPECT_EQ(q.FieldByName("B").AsString(), "hijklmnop");
  EXPECT_EQ(q.FieldByName("C").AsInteger(), 2);
  EXPECT_EQ(q.FieldByName("D").AsInteger(), 222);
  EXPECT_EQ(q.FieldByName("E").AsInteger(), 333333333);
  EXPECT_EQ(q.FieldByName("F").AsString(), "444.555");
  EXPECT_EQ(q.FieldByName("G").AsString(), "1974-09-21");
  EXPECT_EQ(q.FieldByName("H").AsCurrency(), Money{35000});
  EXPECT_TRUE(q.FieldByName("I").AsBoolean());
  q.Next();
  EXPECT_EQ(q.FieldByName("A").AsString(), "a");
  EXPECT_EQ(q.FieldByName("G").AsString(), "1981-12-12");
  EXPECT_EQ(q.FieldByName("H").AsString(), "0");
  EXPECT_FALSE(q.FieldByName("I").AsBoolean());

  AccessConnection numeric(Sample("access2000-numeric-memo.mdb"), "");
  Query n = Open(numeric, "select col2, col5, col6 from test");
  EXPECT_EQ(n.FieldByName("col2").AsInteger(), 1);
  EXPECT_EQ(n.FieldByName("col5").AsString(), "4");
  EXPECT_EQ(n.FieldByName("col6").AsInteger(), -1);
}

TEST(AccessConnection, AnswersTheJetSelectsTheUpgradeSends) {
  REQUIRE_SAMPLES();
  AccessConnection source(Sample("access2000-no-password.mdb"), "");
  struct Case {
    const char* sql;
    std::vector<std::string> ids;
  } cases[] = {
      {"select * from Table1 where Data='two'", {"2"}},
      {"select * from table1 where [Data]<>'Two' order by [ID] desc", {"3", "1"}},
      {"select  ID as ID1,* from Table1 where ID>1 and not Data='three'", {"2"}},
      {"SELECT ID FROM Table1 WHERE Data > 'one' OR ID = 1 ORDER BY Data", {"1", "3", "2"}},
      {"select ID from Table1 where Data is null", {}},
      {"select top 2 ID from Table1 order by ID", {"1", "2"}},
      {"select ID from Table1 where ID = '3'", {"3"}},
      {"select ID from Table1 where Data = 'One '", {}},
  };
  for (const auto& c : cases) {
    Query q = Open(source, c.sql);
    std::vector<std::string> ids;
    for (; !q.Eof(); q.Next()) ids.push_back(q.FieldByName("ID").AsString());
    EXPECT_EQ(ids, c.ids) << c.sql;
  }
  Query aliased = Open(source, "select  ID as ID1,* from Table1 where ID=2");
  EXPECT_EQ(aliased.FieldByName("ID1").AsInteger(), 2);
  EXPECT_EQ(aliased.FieldByName("Data").AsString(), "Two");
}

TEST(AccessConnection, BadSelectsAndFilesGiveClearErrors) {
  REQUIRE_SAMPLES();
  AccessConnection source(Sample("access2000-no-password.mdb"), "");
  for (const char* sql : {"select * from NoSuchTable", "select Nope from Table1", "select * from Table1 where",
                          "select * from Table1 where Data = 'open", "delete from Table1",
                          "select * from Table1 where ID = 'x'", "select * from Table1 where ID > #2011-13-01#"}) {
    EXPECT_THROW(Open(source, sql), Error) << sql;
  }
  Query writer(source);
  writer.SetSql("update Table1 set Data='x'");
  EXPECT_THROW(writer.ExecSQL(), Error);
  for (const char* path : {"", "/no/such/file.mdb", "/etc/passwd"}) {
    EXPECT_THROW(AccessConnection(path, "pelmur"), Error) << path;
  }
}
