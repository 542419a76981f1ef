#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/Connection.h"

namespace zv {

// A 3.0 SQL Server database as the user names it.
struct SqlServerAddress {
  std::string server;  // ".", "(local)", "HOST", "HOST\INSTANCE", ".\SQLEXPRESS", "HOST,PORT"
  std::string login;   // empty: the Windows account this program runs under
  std::string password;
  std::string database;
};

// A connection-string value that the driver manager and FreeTDS both read back exactly: as
// typed when it holds no ";" and does not start with "{", else braced when it holds no "}"
// (neither reader has an escape for "}" that the other understands). Throws Error naming
// `field` for a value that neither form carries, and for one holding a NUL character.
std::string ConnectionStringValue(std::string_view value, std::string_view field);

// The ODBC connection string for that database through `driver`. Microsoft's drivers get
// the server as typed: ".", "(local)" and "localhost" reach this machine through shared
// memory or named pipes, as the tools of the 2.3 era did, where SQL Server Express has TCP
// turned off. FreeTDS speaks TCP only: "." and "(local)" become 127.0.0.1, and a port goes
// apart. With FreeTDS the TDS version is pinned to 7.4, which SQL Server 2000 and later
// answer with their own 7.x: the driver's guessing falls back to TDS 5.0, whose login
// carries the password readable; encryption is asked for and used where the server offers
// it. Microsoft's drivers that can encrypt do, trusting the certificate a shop's server made
// for itself. An empty login logs in with the Windows account; FreeTDS cannot (outside a
// domain with a Kerberos ticket), and is refused with what works instead. Throws Error
// naming the field when a value cannot be passed exactly.
std::string SqlServerConnectionString(const SqlServerAddress& address, std::string_view driver);

// Connects through one driver, or throws ConnectFailed.
using ConnectThrough = std::function<std::unique_ptr<Connection>(const std::string& driver)>;

// Tries the drivers in their order until one connects. A refused login ends the attempts,
// since every driver would be refused alike; any other failure (an encryption or TLS version
// the server does not offer, a protocol the driver lacks) tries the next. Throws Error naming
// each driver tried with its answer, the user's words first.
std::unique_ptr<Connection> ConnectInTurn(const std::vector<std::string>& drivers, const ConnectThrough& connect);

// Connects through the installed drivers of the system's usual ones in turn, with a 10-second
// login time-out and never a login prompt.
std::unique_ptr<Connection> OpenSqlServer(const SqlServerAddress& address);

}  // namespace zv
