#include "targets/SqlServerTarget.h"

#include <algorithm>
#include <regex>

#include "platform/SqlServerDrivers.h"
#include "targets/OdbcConnection.h"
#include "targets/SqlDialect.h"
#include "toolkit/Unicode.h"
#include "toolkit/AsciiCase.h"
#include "toolkit/Error.h"

namespace zv {
namespace {

constexpr const char* kThisMachine = "127.0.0.1";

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

constexpr std::string_view kFreeTds = "FreeTDS";

// "Server=HOST" with "\INSTANCE" kept (the driver asks the server's browser for its port) or
// the port of "HOST,PORT": FreeTDS takes it as ";Port=PORT", Microsoft's drivers after a comma.
std::string ServerPart(std::string_view typed, bool freeTds) {
  std::string_view server = Trimmed(typed);
  std::string_view instance, port;
  if (std::size_t slash = server.find('\\'); slash != std::string_view::npos) {
    instance = server.substr(slash);
    server = server.substr(0, slash);
  } else if (std::size_t comma = server.rfind(','); comma != std::string_view::npos) {
    port = Trimmed(server.substr(comma + 1));
    server = Trimmed(server.substr(0, comma));
  }
  std::string host(server);
  if (host.empty() || host == "." || AsciiLower(host) == "(local)") host = kThisMachine;
  std::string part = "Server=" + ConnectionStringValue(host + std::string(instance), "服务器");
  if (!port.empty()) part += (freeTds ? ";Port=" : ",") + PortValue(port);
  return part;
}

// What only the driver understands. Microsoft's newer drivers encrypt, taking the
// certificate a shop's server made for itself; the old one sends the login encrypted only.
std::string DriverAttributes(std::string_view driver) {
  if (driver == kFreeTds) return ";TDS_Version=7.4;Encryption=request;ClientCharset=UTF-8";
  if (driver.starts_with("ODBC Driver")) return ";Encrypt=yes;TrustServerCertificate=yes";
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

// The first of the system's usual SQL Server drivers that is installed; the first of them
// when none is, so that the driver manager's refusal names it.
std::string ChosenDriver() {
  std::vector<std::string> wanted = platform::SqlServerDriverNames(), installed = InstalledDrivers();
  for (const std::string& driver : wanted) {
    if (std::find(installed.begin(), installed.end(), driver) != installed.end()) return driver;
  }
  return wanted.front();
}

}  // namespace

std::optional<SqlServerAddress> ParseSqlServerTarget(const std::string& text) {
  static const std::regex kTarget(R"(^mssql://([^@/]+)@([^/]+)/(.+)$)");
  std::smatch match;
  if (!std::regex_match(text, match, kTarget)) return std::nullopt;
  return SqlServerAddress{match[2], match[1], "", match[3]};
}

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
  return "Driver={" + std::string(driver) + "};" + ServerPart(address.server, driver == kFreeTds) +
         ";UID=" + ConnectionStringValue(address.login, "登录名") +
         ";PWD=" + ConnectionStringValue(address.password, "密码") +
         ";Database=" + ConnectionStringValue(address.database, "数据库名") + DriverAttributes(driver);
}

std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address) {
  return std::make_unique<OdbcConnection>(SqlServerConnectionString(address, ChosenDriver()), SqlServerDialect());
}

}  // namespace zv
