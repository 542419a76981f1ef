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

TEST(SqlServerTarget, ConnectionStringNamesServerLoginAndDatabase) {
  UpgradeSettings settings;
  settings.server = "(local)";
  settings.login = "sa";
  settings.password = "p;w";
  settings.database = "zvra30";
  EXPECT_EQ(SqlServerConnectionString(settings),
            "Driver={FreeTDS};Server=127.0.0.1;UID=sa;PWD={p;w};Database=zvra30;ClientCharset=UTF-8");
  settings.server = "shop\\ZV30";
  EXPECT_NE(SqlServerConnectionString(settings).find("Server=shop\\ZV30;"), std::string::npos);
}

// Through the real driver manager and driver, to a loopback port where nothing listens.
TEST(SqlServerTarget, AnUnreachableServerGivesTheDriversReason) {
  UpgradeSettings settings;
  settings.server = "127.0.0.1,9";
  settings.login = "sa";
  settings.password = "x";
  settings.database = "zvra30";
  try {
    ProbeSqlServer(settings);
    FAIL() << "connected to a port where nothing listens";
  } catch (const Error& e) {
    EXPECT_GT(std::string(e.what()).size(), 0u);
  }
}
