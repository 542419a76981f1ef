#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/OdbcHeaders.h"

namespace zv {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls take UTF-16");

// A UTF-16 text as the wide ODBC calls take it.
inline SQLWCHAR* WideArgument(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

// Whether a SQLSTATE says the server refused a value (22001, 22003, 22007, 22008, 22018).
bool IsValueRefused(std::string_view state);

// A text the program composes (a statement, a table name) for the wide ODBC calls, which
// must be ASCII: a driver without wide calls receives it narrowed by the driver manager,
// which keeps ASCII alone exact. Values go as bound parameters, which arrive whole on every
// driver. Throws Error, before anything is sent, for a text with any other character.
std::u16string AsciiArgument(std::string_view text);

// The UTF-8 of a wide text a driver wrote into `units` characters, up to its terminating zero.
std::string WideResult(const SQLWCHAR* text, std::size_t units);

// One ODBC handle (environment, connection or statement), freed with its owner.
class OdbcHandle {
 public:
  // Allocates a handle of `type` under `parent` (SQL_NULL_HANDLE for an environment).
  OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
  ~OdbcHandle();
  OdbcHandle(const OdbcHandle&) = delete;
  OdbcHandle& operator=(const OdbcHandle&) = delete;

  SQLHANDLE Get() const { return handle_; }
  // One message of the driver about the last call on this handle, with its SQLSTATE.
  struct Diagnostic {
    std::string state;
    std::string message;
  };
  std::vector<Diagnostic> DiagnosticRecords() const;
  // The driver's messages about the last call on this handle, joined by "; ".
  std::string Diagnostics() const;
  // Unless `result` succeeded: throws ValueRefused when the server refused a value of the
  // row, else TargetError with `sentence` followed by the driver's messages.
  void Check(SQLRETURN result, std::string_view sentence) const;

 private:
  SQLSMALLINT type_;
  SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// An environment for ODBC 3 behaviour, under which connections are allocated.
class OdbcEnvironment : public OdbcHandle {
 public:
  OdbcEnvironment();
};

}  // namespace zv
