#include "targets/SqlServerTarget.h"

#include <sql.h>
#include <sqlext.h>

#include <memory>

#include "toolkit/Error.h"

namespace zv {
namespace {

constexpr SQLULEN kLoginTimeoutSeconds = 10;

using Handle = std::unique_ptr<void, void (*)(SQLHANDLE)>;

Handle Allocate(SQLSMALLINT type, SQLHANDLE parent) {
  SQLHANDLE handle = SQL_NULL_HANDLE;
  if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle))) throw Error("the ODBC driver manager is not available");
  auto release = type == SQL_HANDLE_ENV ? [](SQLHANDLE h) { SQLFreeHandle(SQL_HANDLE_ENV, h); }
                                        : [](SQLHANDLE h) { SQLFreeHandle(SQL_HANDLE_DBC, h); };
  return Handle(handle, release);
}

std::string Diagnostics(SQLHANDLE connection) {
  std::string reasons;
  SQLCHAR state[6], message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRec(SQL_HANDLE_DBC, connection, i, state, &native, message,
                                                      sizeof message, &length));
       ++i) {
    std::string reason(reinterpret_cast<char*>(message));
    if (reasons.find(reason) == std::string::npos) reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  return reasons.empty() ? "the connection failed" : reasons;
}

}  // namespace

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

std::string SqlServerConnectionString(const UpgradeSettings& settings) {
  std::string server = settings.server == "." || settings.server == "(local)" ? "127.0.0.1" : settings.server;
  return "Driver={FreeTDS};Server=" + ConnectionStringValue(server) + ";UID=" + ConnectionStringValue(settings.login) +
         ";PWD=" + ConnectionStringValue(settings.password) +
         ";Database=" + ConnectionStringValue(settings.database) + ";ClientCharset=UTF-8";
}

void ProbeSqlServer(const UpgradeSettings& settings) {
  Handle environment = Allocate(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
  SQLSetEnvAttr(environment.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  Handle connection = Allocate(SQL_HANDLE_DBC, environment.get());
  SQLSetConnectAttr(connection.get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(kLoginTimeoutSeconds), 0);
  std::string text = SqlServerConnectionString(settings);
  SQLRETURN result = SQLDriverConnect(connection.get(), nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                      static_cast<SQLSMALLINT>(text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(result)) throw Error(Diagnostics(connection.get()));
  SQLDisconnect(connection.get());
}

}  // namespace zv
