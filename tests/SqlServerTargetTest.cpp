#include "targets/SqlServerTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "TdsLoginListener.h"
#include "targets/OdbcConnection.h"
#include "targets/SqliteConnection.h"
#include "toolkit/Error.h"

using namespace zv;

// unixODBC ends a braced value at a "}" not doubled, FreeTDS at the first "};": only a value
// both read alike is written, plain where it can be, braced where it must.
TEST(SqlServerTarget, ValuesAreWrittenSoBothParsersReadThemAlike) {
  struct Case {
    const char* value;
    const char* written;
  } cases[] = {{"sa", "sa"},   {"", ""},         {"a;b", "{a;b}"}, {" pw ", " pw "}, {"x}y", "x}y"},
               {"a}", "a}"},   {"k=v", "k=v"},   {"密码", "密码"}, {"it's", "it's"}, {"{x", "{{x}"},
               {"x{", "x{"},   {";", "{;}"},     {"\"q\"", "\"q\""}};
  for (const auto& c : cases) EXPECT_EQ(ConnectionStringValue(c.value, "密码"), c.written) << c.value;
}

TEST(SqlServerTarget, ValuesNoFormCarriesAreRefusedNamingTheField) {
  const char* values[] = {"a};b", "a;}", "{x}", "{}", "}{;"};
  for (const char* value : values) {
    try {
      ConnectionStringValue(value, "登录名");
      ADD_FAILURE() << value;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind("3.0版本数据库的登录名含有“}”", 0), 0u) << e.what();
    }
  }
  EXPECT_THROW(ConnectionStringValue(std::string("a\0b", 3), "密码"), Error);
}

// FreeTDS speaks TCP only: this machine is 127.0.0.1, a port goes apart and wins over an
// instance, whose port FreeTDS would ask the server's browser for.
TEST(SqlServerTarget, FreeTdsGetsAHostAndAPort) {
  struct Case {
    const char* typed;
    const char* server;
  } cases[] = {
      {".", "Server=127.0.0.1;"},
      {"(local)", "Server=127.0.0.1;"},
      {"(LOCAL)", "Server=127.0.0.1;"},
      {"localhost", "Server=localhost;"},
      {"shop", "Server=shop;"},
      {"192.168.1.20", "Server=192.168.1.20;"},
      {"shop\\ZV30", "Server=shop\\ZV30;"},
      {".\\SQLEXPRESS", "Server=127.0.0.1\\SQLEXPRESS;"},
      {"(Local)\\INST", "Server=127.0.0.1\\INST;"},
      {"10.0.0.5,1533", "Server=10.0.0.5;Port=1533;"},
      {" shop , 1533 ", "Server=shop;Port=1533;"},
      {"shop\\ZV30,1533", "Server=shop;Port=1533;"},
  };
  for (const auto& c : cases) {
    std::string text = SqlServerConnectionString({c.typed, "sa", "p;w", "zvra30"}, "FreeTDS");
    EXPECT_EQ(text, std::string("Driver={FreeTDS};") + c.server +
                        "UID=sa;PWD={p;w};Database=zvra30;TDS_Version=7.4;Encryption=request;ClientCharset=UTF-8")
        << c.typed;
  }
}

// Microsoft's drivers take the server as their documentation writes it ("." and "(local)"
// reach this machine by shared memory, with TCP off as Express installs), the port after a
// comma; the drivers that know TrustServerCertificate encrypt, the old one does not.
TEST(SqlServerTarget, MicrosoftsDriversGetTheServerAsTyped) {
  struct Case {
    const char* typed;
    const char* server;
  } servers[] = {
      {".", "Server=."},
      {"(local)", "Server=(local)"},
      {"localhost", "Server=localhost"},
      {".\\SQLEXPRESS", "Server=.\\SQLEXPRESS"},
      {"(local)\\INST", "Server=(local)\\INST"},
      {"SHOP-PC", "Server=SHOP-PC"},
      {"192.168.1.20", "Server=192.168.1.20"},
      {" shop , 1533 ", "Server=shop,1533"},
      {"shop\\ZV30,1533", "Server=shop\\ZV30,1533"},
  };
  for (const auto& c : servers) {
    EXPECT_EQ(SqlServerConnectionString({c.typed, "sa", "p;w", "zvra30"}, "SQL Server"),
              std::string("Driver={SQL Server};") + c.server + ";UID=sa;PWD={p;w};Database=zvra30")
        << c.typed;
  }
  struct Driver {
    const char* name;
    const char* attributes;
  } drivers[] = {
      {"ODBC Driver 18 for SQL Server", ";Encrypt=yes;TrustServerCertificate=yes"},
      {"ODBC Driver 17 for SQL Server", ";Encrypt=yes;TrustServerCertificate=yes"},
      {"ODBC Driver 13 for SQL Server", ";Encrypt=yes;TrustServerCertificate=yes"},
      {"ODBC Driver 11 for SQL Server", ";Encrypt=yes;TrustServerCertificate=yes"},
      {"SQL Server Native Client 11.0", ";Encrypt=yes;TrustServerCertificate=yes"},
      {"SQL Server Native Client 10.0", ";Encrypt=yes;TrustServerCertificate=yes"},
      {"SQL Server", ""},
  };
  for (const auto& d : drivers) {
    EXPECT_EQ(SqlServerConnectionString({".\\SQLEXPRESS", "sa", "pw", "zvra30"}, d.name),
              std::string("Driver={") + d.name + "};Server=.\\SQLEXPRESS;UID=sa;PWD=pw;Database=zvra30" + d.attributes);
  }
}

// An empty login is the Windows account: Microsoft's drivers are asked for it and get no
// login or password; FreeTDS is refused before connecting, saying what works instead.
TEST(SqlServerTarget, AnEmptyLoginIsTheWindowsAccount) {
  for (const char* driver : {"ODBC Driver 17 for SQL Server", "SQL Server Native Client 10.0", "SQL Server"}) {
    std::string text = SqlServerConnectionString({".", "", "ignored", "zvra30"}, driver);
    EXPECT_NE(text.find(";Server=.;Trusted_Connection=yes;Database=zvra30"), std::string::npos) << text;
    EXPECT_EQ(text.find("UID="), std::string::npos) << text;
    EXPECT_EQ(text.find("ignored"), std::string::npos) << text;
  }
  try {
    SqlServerConnectionString({".", "", "", "zvra30"}, "FreeTDS");
    ADD_FAILURE() << "FreeTDS was given an empty login";
  } catch (const ConnectFailed& e) {
    std::string message = e.what();
    EXPECT_EQ(message.rfind("无法连接3.0版本数据库：这台电脑上的数据库驱动程序（FreeTDS）不能用Windows账户登录", 0), 0u)
        << message;
    EXPECT_NE(message.find("计算机名\\Windows用户名"), std::string::npos) << message;
    EXPECT_FALSE(e.loginRefused);
  }
}

// Scripted answers stand in for the drivers: the next is tried after any failure but a
// refused login, and the error names every driver tried with its answer.
TEST(SqlServerTarget, DriversAreTriedInTurnUntilALoginIsRefused) {
  const std::vector<std::string> drivers = {"ODBC Driver 18 for SQL Server", "ODBC Driver 17 for SQL Server",
                                            "SQL Server Native Client 11.0", "SQL Server"};
  struct Case {
    std::vector<std::string> answers;  // per driver: "ok", "tls", "refused" or "unreachable"
    std::size_t tried;
    bool connects;
    const char* words;
  } cases[] = {
      {{"ok"}, 1, true, ""},
      {{"tls", "tls", "ok"}, 3, true, ""},
      {{"tls", "refused"}, 2, false, "服务器拒绝了登录"},
      {{"refused"}, 1, false, "服务器拒绝了登录"},
      {{"unreachable", "tls", "unreachable", "unreachable"}, 4, false, "连不上服务器"},
      {{"tls", "tls", "tls", "tls"}, 4, false, "试过的数据库驱动程序都连不上服务器"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> tried;
    auto connect = [&](const std::string& driver) -> std::unique_ptr<Connection> {
      const std::string& answer = c.answers[tried.size()];
      tried.push_back(driver);
      if (answer == "ok") return std::make_unique<SqliteConnection>(":memory:");
      if (answer == "refused") throw ConnectFailed("服务器拒绝了登录，请检查登录名、密码和数据库名", "Login failed", true);
      if (answer == "unreachable") throw ConnectFailed("连不上服务器", "Named Pipes Provider: error 40", false);
      throw ConnectFailed("", "SSL Provider: the TLS versions differ", false);
    };
    try {
      std::unique_ptr<Connection> connection = ConnectInTurn(drivers, connect);
      EXPECT_TRUE(c.connects && connection);
    } catch (const ConnectFailed& e) {
      std::string message = e.what();
      EXPECT_FALSE(c.connects) << message;
      EXPECT_EQ(message.rfind(std::string("无法连接3.0版本数据库：") + c.words, 0), 0u) << message;
      for (const std::string& driver : tried) EXPECT_NE(message.find(driver + "："), std::string::npos) << message;
    }
    EXPECT_EQ(tried, std::vector<std::string>(drivers.begin(), drivers.begin() + c.tried));
  }
}

// Through the real driver manager and FreeTDS, to a loopback port where nothing listens:
// a Chinese sentence, then the driver's own reason; the password is never shown.
TEST(SqlServerTarget, AnUnreachableServerGivesTheDriversReason) {
  try {
    OpenSqlServer({"127.0.0.1,9", "sa", "secret-pw", "zvra30"});
    FAIL() << "connected to a port where nothing listens";
  } catch (const Error& e) {
    std::string message = e.what();
    EXPECT_EQ(message.rfind("无法连接3.0版本数据库：连不上服务器，", 0), 0u) << message;
    EXPECT_NE(message.find("[FreeTDS]"), std::string::npos) << message;
    EXPECT_EQ(message.find("secret-pw"), std::string::npos);
  }
}

TEST(SqlServerTarget, PortsOutsideTheirRangeAreRefused) {
  for (const char* port : {"1", "65535"}) {
    EXPECT_NE(SqlServerConnectionString({std::string("shop,") + port, "sa", "", "zvra30"}, "FreeTDS")
                  .find(std::string(";Port=") + port + ";"),
              std::string::npos);
  }
  for (const char* port : {"0", "65536", "99999999999", "14a", "-1", "1433;UID=x"}) {
    EXPECT_THROW(SqlServerConnectionString({std::string("shop,") + port, "sa", "", "zvra30"}, "FreeTDS"), Error) << port;
  }
}

namespace {

// Logs in against the listener; the listener refuses every login, so this always fails.
std::string FailedLogin(const std::string& server, const std::string& login, const std::string& password,
                        const std::string& database) {
  try {
    OpenSqlServer({server, login, password, database});
  } catch (const Error& e) {
    return e.what();
  }
  ADD_FAILURE() << "a listener that refuses every login let the connection open";
  return {};
}

}  // namespace

// What FreeTDS sends, decoded by the listener on the loopback address: every value exactly
// as typed, and nothing in one value that starts an attribute of its own.
TEST(SqlServerTarget, LoginPasswordAndDatabaseArriveExactlyAsTyped) {
  struct Case {
    std::string login, password, database;
  } cases[] = {
      {"sa", "a}", "zvra30"},
      {"sa", "p;w", "zv;30"},
      {"sa}}", "{pw", "{db"},
      {"sa=1", "k=v", "db=x"},
      {"o'neil", "\"quoted\"", "it's"},
      {" sa ", " pw ", " db "},
      {"管理员", "密码：一二三", "数据库"},
      {"sa}", "pw}", "zv}"},
      {std::string(128, 'l'), std::string(128, 'p'), std::string(128, 'd')},  // SQL Server's longest names
      {"sa", "", "zvra30"},
  };
  for (const auto& c : cases) {
    TdsLoginListener listener(TdsLoginListener::Reply::kRefuseLogin);
    std::string message = FailedLogin(listener.Server(), c.login, c.password, c.database);
    std::vector<TdsLoginListener::Login> logins = listener.Logins();
    ASSERT_EQ(logins.size(), 1u) << c.login << " / " << c.database << ": " << message;
    EXPECT_EQ(logins[0].userName, c.login);
    EXPECT_EQ(logins[0].password, c.password) << c.login;
    EXPECT_EQ(logins[0].database, c.database);
    EXPECT_EQ(logins[0].tdsVersion, 0x74000004u);
    EXPECT_EQ(logins[0].preLoginEncryption, 0) << "the client did not offer to encrypt";
    EXPECT_EQ(message.rfind("无法连接3.0版本数据库：服务器拒绝了登录", 0), 0u) << message;
    EXPECT_NE(message.find("测试监听器拒绝登录"), std::string::npos) << message;
    if (!c.password.empty()) {
      EXPECT_EQ(message.find(c.password), std::string::npos) << message;
    }
  }
}

// A value the driver cannot be given exactly is refused before any byte leaves, with the
// field named and the value itself unsaid.
TEST(SqlServerTarget, ValuesTheDriverCannotCarryAreRefusedBeforeConnecting) {
  struct Case {
    std::string login, password, database, field;
  } cases[] = {
      {"sa}};Port={14331", "pw", "zvra30", "登录名"},
      {"sa", "pw}};Port={14331", "zvra30", "密码"},
      {"sa", "{secret}", "zvra30", "密码"},
      {"sa", "pw", "zv}};PWD={hack", "数据库名"},
  };
  for (const auto& c : cases) {
    TdsLoginListener listener(TdsLoginListener::Reply::kRefuseLogin);
    std::string message = FailedLogin(listener.Server(), c.login, c.password, c.database);
    EXPECT_EQ(message.rfind("3.0版本数据库的" + c.field, 0), 0u) << message;
    EXPECT_EQ(message.find(c.password), std::string::npos) << message;
    EXPECT_TRUE(listener.Received().empty());
  }
}

// A server that takes the connection and never answers: the login time-out ends the wait
// with the driver's reason, after about the ten seconds the message names (generously
// bounded; the listener would end the wait by itself after a minute).
TEST(SqlServerTarget, ASilentServerEndsInTheLoginTimeOut) {
  TdsLoginListener listener(TdsLoginListener::Reply::kSilent);
  auto start = std::chrono::steady_clock::now();
  std::string message = FailedLogin(listener.Server(), "sa", "secret-pw", "zvra30");
  std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  std::cout << "silent server: refused after " << waited.count() << " s: " << message << "\n";
  EXPECT_EQ(message.rfind("无法连接3.0版本数据库：", 0), 0u) << message;
  EXPECT_NE(message.find("服务器在10秒内没有应答"), std::string::npos) << message;
  EXPECT_GE(waited.count(), 9.0) << "the message says ten seconds";
  EXPECT_LE(waited.count(), 20.0) << "the message says ten seconds";
  EXPECT_EQ(listener.Received().size(), 1u);
}

// A web server on the port: the login stops at the pre-login, and no second attempt in an
// older protocol carries the password, readable or scrambled.
TEST(SqlServerTarget, AServerThatSpeaksNoTds7NeverReceivesThePassword) {
  TdsLoginListener listener(TdsLoginListener::Reply::kHttp);
  const std::string password = "secret-pw";
  std::string message = FailedLogin(listener.Server(), "sa", password, "zvra30");
  EXPECT_EQ(message.rfind("无法连接3.0版本数据库：", 0), 0u) << message;
  std::string wide;
  for (char c : password) wide += std::string{c, '\0'};
  std::vector<std::string> received = listener.Received();
  for (const std::string& connection : received) {
    EXPECT_EQ(connection.find(password), std::string::npos) << "the password went out readable";
    EXPECT_EQ(connection.find(wide), std::string::npos) << "the password went out readable";
    EXPECT_EQ(connection.front(), '\x12') << "a packet other than a TDS 7 pre-login";
  }
  EXPECT_EQ(received.size(), 1u) << "a second attempt";
  EXPECT_TRUE(listener.Logins().empty());
}
