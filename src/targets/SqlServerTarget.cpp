#include "targets/SqlServerTarget.h"

#include <regex>

#include "targets/OdbcConnection.h"
#include "targets/SqlDialect.h"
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

// "Server=HOST" with "\INSTANCE" kept (FreeTDS asks the server's browser for its port) or
// ";Port=PORT" for "HOST,PORT".
std::string ServerPart(std::string_view typed) {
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
  if (!port.empty()) part += ";Port=" + PortValue(port);
  return part;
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

std::string SqlServerConnectionString(const SqlServerAddress& address) {
  return "Driver={FreeTDS};" + ServerPart(address.server) + ";UID=" + ConnectionStringValue(address.login, "登录名") +
         ";PWD=" + ConnectionStringValue(address.password, "密码") +
         ";Database=" + ConnectionStringValue(address.database, "数据库名") +
         ";TDS_Version=7.4;Encryption=request;ClientCharset=UTF-8";
}

std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address) {
  return std::make_unique<OdbcConnection>(SqlServerConnectionString(address), SqlServerDialect());
}

}  // namespace zv
