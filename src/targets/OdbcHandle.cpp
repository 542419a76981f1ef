#include "targets/OdbcHandle.h"

#include <algorithm>

#include "toolkit/Error.h"
#include "toolkit/Unicode.h"

namespace zv {

std::u16string AsciiArgument(std::string_view text) {
  std::u16string wide;
  wide.reserve(text.size());
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      throw Error("程序内部错误：发给3.0版本数据库的SQL语句或名称含有非ASCII字符，没有发送（" + std::string(text) +
                  "）：请把这条信息告诉软件的提供者");
    }
    wide += static_cast<char16_t>(c);
  }
  return wide;
}

std::string WideResult(const SQLWCHAR* text, std::size_t units) {
  std::u16string_view wide(reinterpret_cast<const char16_t*>(text), units);
  return Utf16ToUtf8(wide.substr(0, wide.find(u'\0')));
}

OdbcHandle::OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
  if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) {
    throw Error("无法使用ODBC驱动程序管理器（unixODBC）");
  }
}

OdbcHandle::~OdbcHandle() { SQLFreeHandle(type_, handle_); }

// Read wide: a server's reason in Chinese arrives as it was written, before and after a
// connection has settled on a character set.
std::vector<OdbcHandle::Diagnostic> OdbcHandle::DiagnosticRecords() const {
  std::vector<Diagnostic> records;
  std::u16string state(6, u'\0'), message(1024, u'\0');
  SQLINTEGER native = 0;
  SQLSMALLINT length = 0;
  for (SQLSMALLINT i = 1; SQL_SUCCEEDED(SQLGetDiagRecW(type_, handle_, i, WideArgument(state), &native,
                                                       WideArgument(message), static_cast<SQLSMALLINT>(message.size()),
                                                       &length));
       ++i) {
    std::size_t units = std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
    records.push_back({Utf16ToUtf8(std::u16string_view(state).substr(0, 5)),
                       Utf16ToUtf8(std::u16string_view(message).substr(0, units))});
  }
  return records;
}

std::string OdbcHandle::Diagnostics() const {
  std::string reasons;
  for (const Diagnostic& record : DiagnosticRecords()) {
    if (reasons.find(record.message) == std::string::npos) reasons += (reasons.empty() ? "" : "; ") + record.message;
  }
  return reasons.empty() ? "驱动程序没有说明原因" : reasons;
}

// The SQLSTATEs of a value the server could not convert or store: a text too long, a number
// out of range, a date it cannot hold, a text that is no number or date.
bool IsValueRefused(std::string_view state) {
  static constexpr std::string_view kStates[] = {"22001", "22003", "22007", "22008", "22018"};
  return std::find(std::begin(kStates), std::end(kStates), state) != std::end(kStates);
}

void OdbcHandle::Check(SQLRETURN result, std::string_view sentence) const {
  if (SQL_SUCCEEDED(result)) return;
  std::vector<Diagnostic> records = DiagnosticRecords();
  if (std::any_of(records.begin(), records.end(), [](const Diagnostic& r) { return IsValueRefused(r.state); })) {
    throw ValueRefused("3.0版本数据库不接受其中的一个值：" + Diagnostics());
  }
  throw TargetError(std::string(sentence) + "：" + Diagnostics());
}

OdbcEnvironment::OdbcEnvironment() : OdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
  Check(SQLSetEnvAttr(Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
        "ODBC驱动程序管理器不支持ODBC 3");
}

}  // namespace zv
