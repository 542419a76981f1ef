#include "targets/SqlServerTarget.h"

#include <algorithm>

#include "platform/SqlServerDrivers.h"
#include "targets/OdbcConnection.h"
#include "targets/SqlDialect.h"
#include "toolkit/Unicode.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

constexpr const char* kThisMachine = "127.0.0.1";
constexpr std::string_view kFreeTds = "FreeTDS";

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// A port as typed, when it is one.
std::string PortValue(std::string_view typed) {
  std::string port(typed);
  bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
  if (!digits || std::stoi(port) < 1 || std::stoi(port) > 65535) {
    throw Error("3.0版本数据库服务器的端口“" + port + "”不是1到65535之间的数");
  }
  return port;
}

// A server name in its parts: "HOST\INSTANCE,PORT", each part but the host optional.
struct ServerName {
  std::string host, instance, port;
};

ServerName SplitServer(std::string_view typed) {
  std::string_view server = Trimmed(typed);
  ServerName name;
  if (std::size_t comma = server.rfind(','); comma != std::string_view::npos) {
    name.port = PortValue(Trimmed(server.substr(comma + 1)));
    server = Trimmed(server.substr(0, comma));
  }
  if (std::size_t slash = server.find('\\'); slash != std::string_view::npos) {
    name.instance = server.substr(slash + 1);
    server = server.substr(0, slash);
  }
  name.host = server;
  return name;
}

bool MeansThisMachine(const std::string& host) { return host.empty() || host == "." || AsciiLower(host) == "(local)"; }

// Microsoft's drivers: the name as typed, "." and "(local)" included, the port after a comma.
std::string MicrosoftServer(const ServerName& name) {
  std::string server = name.host.empty() ? "(local)" : name.host;
  if (!name.instance.empty()) server += "\\" + name.instance;
  if (!name.port.empty()) server += "," + name.port;
  return "Server=" + ConnectionStringValue(server, "服务器");
}

// FreeTDS: a host it can reach over TCP, and a port apart; an instance's port is asked of the
// server's browser, unless the port is given.
std::string FreeTdsServer(const ServerName& name) {
  std::string host = MeansThisMachine(name.host) ? kThisMachine : name.host;
  if (!name.port.empty()) return "Server=" + ConnectionStringValue(host, "服务器") + ";Port=" + name.port;
  if (!name.instance.empty()) host += "\\" + name.instance;
  return "Server=" + ConnectionStringValue(host, "服务器");
}

// Microsoft's drivers from SQL Server 2005's on know TrustServerCertificate; the old one
// every Windows carries would insist on a certificate a shop's server does not have.
bool CanEncrypt(std::string_view driver) {
  return driver.starts_with("ODBC Driver") || driver.starts_with("SQL Server Native Client");
}

// The login: the Windows account for an empty one, else the login and password typed.
std::string LoginPart(const SqlServerAddress& address, std::string_view driver) {
  if (!address.login.empty()) {
    return ";UID=" + ConnectionStringValue(address.login, "登录名") +
           ";PWD=" + ConnectionStringValue(address.password, "密码");
  }
  if (driver == kFreeTds) {
    throw ConnectFailed(
        "这台电脑上的数据库驱动程序（FreeTDS）不能用Windows账户登录：请在“用户名”中填“计算机名\\Windows用户名”、"
        "在“密码”中填这个Windows账户的密码，或者填SQL Server的登录名（如sa）和它的密码",
        "FreeTDS：用户名为空", false);
  }
  return ";Trusted_Connection=yes";
}

// What only the driver understands.
std::string DriverAttributes(std::string_view driver) {
  if (driver == kFreeTds) return ";TDS_Version=7.4;Encryption=request;ClientCharset=UTF-8";
  if (CanEncrypt(driver)) return ";Encrypt=yes;TrustServerCertificate=yes";
  return "";
}

// The ODBC drivers the driver manager knows.
std::vector<std::string> InstalledDrivers() {
  OdbcEnvironment environment;
  std::vector<std::string> names;
  SQLWCHAR name[256], attributes[1024];
  SQLSMALLINT nameLength = 0, attributesLength = 0;
  for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
       SQL_SUCCEEDED(SQLDriversW(environment.Get(), direction, name, 256, &nameLength, attributes, 1024,
                                 &attributesLength));
       direction = SQL_FETCH_NEXT) {
    names.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(name)));
  }
  return names;
}

// The system's usual SQL Server drivers that are installed, in their order; the first of
// them when none is, so that the driver manager's refusal names it.
std::vector<std::string> DriversToTry() {
  std::vector<std::string> wanted = platform::SqlServerDriverNames(), installed = InstalledDrivers(), usable;
  for (const std::string& driver : wanted) {
    if (std::find(installed.begin(), installed.end(), driver) != installed.end()) usable.push_back(driver);
  }
  if (usable.empty()) usable.push_back(wanted.front());
  return usable;
}

// One failure for them all: the user's words of the most telling answer (a refused login,
// else the first that says something known), then each driver with its own answer.
ConnectFailed AllFailed(const std::vector<std::pair<std::string, ConnectFailed>>& attempts) {
  std::string words, answers;
  for (const auto& [driver, failure] : attempts) {
    if (words.empty() || failure.loginRefused) words = failure.ownerWords;
    answers += (answers.empty() ? "" : "；") + driver + "：" + failure.driverWords;
  }
  if (words.empty()) words = attempts.size() > 1 ? "试过的数据库驱动程序都连不上服务器" : "连不上服务器";
  return ConnectFailed(words, answers, attempts.back().second.loginRefused);
}

}  // namespace

std::string ConnectionStringValue(std::string_view value, std::string_view field) {
  if (value.find('\0') != std::string_view::npos) {
    throw Error("3.0版本数据库的" + std::string(field) + "含有空字符，无法传给数据库驱动程序");
  }
  if (value.find(';') == std::string_view::npos && !value.starts_with('{')) return std::string(value);
  if (value.find('}') == std::string_view::npos) return "{" + std::string(value) + "}";
  throw Error("3.0版本数据库的" + std::string(field) +
              "含有“}”，又含有“;”或以“{”开头：数据库驱动程序（FreeTDS）无法原样传送，请换一个" + std::string(field));
}

std::string SqlServerConnectionString(const SqlServerAddress& address, std::string_view driver) {
  ServerName name = SplitServer(address.server);
  return "Driver={" + std::string(driver) + "};" + (driver == kFreeTds ? FreeTdsServer(name) : MicrosoftServer(name)) +
         LoginPart(address, driver) + ";Database=" + ConnectionStringValue(address.database, "数据库名") +
         DriverAttributes(driver);
}

std::unique_ptr<Connection> ConnectInTurn(const std::vector<std::string>& drivers, const ConnectThrough& connect) {
  std::vector<std::pair<std::string, ConnectFailed>> attempts;
  for (const std::string& driver : drivers) {
    try {
      return connect(driver);
    } catch (const ConnectFailed& failure) {
      attempts.emplace_back(driver, failure);
      if (failure.loginRefused) break;
    }
  }
  throw AllFailed(attempts);
}

std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address) {
  return ConnectInTurn(DriversToTry(), [&](const std::string& driver) -> std::unique_ptr<Connection> {
    return std::make_unique<OdbcConnection>(SqlServerConnectionString(address, driver), SqlServerDialect());
  });
}

}  // namespace zv
