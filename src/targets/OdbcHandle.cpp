#include "targets/OdbcHandle.h"

#include "toolkit/Error.h"

namespace zv {

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
    throw Error("无法使用ODBC驱动程序管理器（unixODBC）");
  }
}

OdbcHandle::~OdbcHandle() { SQLFreeHandle(type_, handle_); }

std::string OdbcHandle::Diagnostics() const {
  std::string reasons;
  SQLCHAR state[6], message[1024];
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1;
       SQL_SUCCEEDED(SQLGetDiagRec(type_, handle_, i, state, &native, message, sizeof message, &length)); ++i) {
    std::string reason(reinterpret_cast<char*>(message));
    if (reasons.find(reason) == std::string::npos) reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  return reasons.empty() ? "驱动程序没有说明原因" : reasons;
}

void OdbcHandle::Check(SQLRETURN result, std::string_view sentence) const {
  if (!SQL_SUCCEEDED(result)) throw Error(std::string(sentence) + "：" + Diagnostics());
}

OdbcEnvironment::OdbcEnvironment() : OdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
  Check(SQLSetEnvAttr(Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        "ODBC驱动程序管理器不支持ODBC 3");
}

}  // namespace zv
