#include "targets/SqlServerTarget.h"

#include <gtest/gtest.h>

#include "toolkit/Error.h"

using namespace zv;

TEST(SqlServerTarget, ValuesWithSeparatorsOrEdgeBlanksAreBraced) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {{"sa", "sa"}, {"", ""}, {"a;b", "{a;b}"}, {" pw", "{ pw}"}, {"pw ", "{pw }"},
               {"x}y", "{x}}y}"}, {"k=v", "{k=v}"}, {"密码", "密码"}, {"it's", "it's"}};
  for (const auto& c : cases) EXPECT_EQ(ConnectionStringValue(c.value), c.written) << c.value;
}

TEST(SqlServerTarget, ServerNamesAsUsersTypeThem) {
  struct Case {
    const char* typed;
    const char* server;
  } cases[] = {
      {".", "Server=127.0.0.1;"},
      {"(local)", "Server=127.0.0.1;"},
      {"(LOCAL)", "Server=127.0.0.1;"},
      {"shop", "Server=shop;"},
      {"shop\\ZV30", "Server=shop\\ZV30;"},
      {".\\SQLEXPRESS", "Server=127.0.0.1\\SQLEXPRESS;"},
      {"(Local)\\INST", "Server=127.0.0.1\\INST;"},
      {"10.0.0.5,1533", "Server=10.0.0.5;Port=1533;"},
      {" shop , 1533 ", "Server=shop;Port=1533;"},
  };
  for (const auto& c : cases) {
    std::string text = SqlServerConnectionString({c.typed, "sa", "p;w", "zvra30"});
    EXPECT_EQ(text, std::string("Driver={FreeTDS};") + c.server + "UID=sa;PWD={p;w};Database=zvra30;ClientCharset=UTF-8")
        << c.typed;
  }
}

TEST(SqlServerTarget, TargetTextsNameLoginServerAndDatabase) {
  std::optional<SqlServerAddress> address = ParseSqlServerTarget("mssql://sa@.\\SQLEXPRESS/zvra30");
  ASSERT_TRUE(address);
  EXPECT_EQ(address->login, "sa");
  EXPECT_EQ(address->server, ".\\SQLEXPRESS");
  EXPECT_EQ(address->database, "zvra30");
  EXPECT_EQ(address->password, "");
  EXPECT_FALSE(ParseSqlServerTarget("mssql://shop/zvra30"));
  EXPECT_FALSE(ParseSqlServerTarget("sqlite:/tmp/x.db"));
}

// Through the real driver manager and FreeTDS, to a loopback port where nothing listens:
// a Chinese sentence, then the driver's own reason; the password is never shown.
TEST(SqlServerTarget, AnUnreachableServerGivesTheDriversReason) {
  try {
    OpenSqlServer({"127.0.0.1,9", "sa", "secret-pw", "zvra30"});
    FAIL() << "connected to a port where nothing listens";
  } catch (const Error& e) {
    std::string message = e.what();
    EXPECT_EQ(message.rfind("无法连接3.0版本数据库：", 0), 0u) << message;
    EXPECT_GT(message.size(), std::string("无法连接3.0版本数据库：").size());
    EXPECT_EQ(message.find("secret-pw"), std::string::npos);
  }
}
