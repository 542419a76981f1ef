#include "targets/SqlServerTarget.h"

#include <regex>

#include "targets/OdbcConnection.h"
#include "targets/SqlDialect.h"
#include "toolkit/AsciiCase.h"

namespace zv {
namespace {

constexpr const char* kThisMachine = "127.0.0.1";

std::string_view Trimmed(std::string_view text) {
  std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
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
  std::string part = "Server=" + ConnectionStringValue(host + std::string(instance));
  if (!port.empty()) part += ";Port=" + ConnectionStringValue(port);
  return part;
}

}  // namespace

std::optional<SqlServerAddress> ParseSqlServerTarget(const std::string& text) {
  static const std::regex kTarget(R"(^mssql://([^@/]+)@([^/]+)/(.+)$)");
  std::smatch match;
  if (!std::regex_match(text, match, kTarget)) return std::nullopt;
  return SqlServerAddress{match[2], match[1], "", match[3]};
}

std::string ConnectionStringValue(std::string_view value) {
  bool plain = value.find_first_of(";{}=") == std::string_view::npos &&
               (value.empty() || (value.front() != ' ' && value.back() != ' '));
  if (plain) return std::string(value);
  std::string braced = "{";
  for (char c : value) {
    braced += c;
    if (c == '}') braced += '}';
  }
  return braced + "}";
}

std::string SqlServerConnectionString(const SqlServerAddress& address) {
  return "Driver={FreeTDS};" + ServerPart(address.server) + ";UID=" + ConnectionStringValue(address.login) +
         ";PWD=" + ConnectionStringValue(address.password) + ";Database=" + ConnectionStringValue(address.database) +
         ";ClientCharset=UTF-8";
}

std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address) {
  return std::make_unique<OdbcConnection>(SqlServerConnectionString(address), SqlServerDialect());
}

}  // namespace zv
