/*
 * Checks how the text naming a target is parsed, how the window's settings choose one, how secrets
 * in a connection string are masked and which SQL dialect a driver's product name selects. Most
 * tests walk a table of input and expected text, and a failure prints the input. Shown turns a
 * parsed address into one line so that the kinds of address, and a refusal, can be compared as
 * plain strings.
 */
#include "upgrade/TargetAddress.h"

#include <gtest/gtest.h>

#include "targets/OdbcTarget.h"
#include "toolkit/Overload.h"

using namespace zv;

namespace {

// A parsed address as one line: its kind and its parts.
std::string Shown(const std::optional<TargetAddress>& address) {
  if (!address) return "none";
  return std::visit(Overload{[](const EmbeddedAddress& e) { return "sqlite|" + e.path; },
                             [](const SqlServerAddress& s) {
                               // The password comes last, so an address without one ends in a bare
                               // bar, as in mssql|sa|SHOP,1433|zv30|.
                               return "mssql|" + s.login + "|" + s.server + "|" + s.database + "|" + s.password;
                             },
                             [](const OdbcAddress& o) { return "odbc|" + o.connectionString; }},
                    *address);
}

}  // namespace

TEST(TargetAddress, EveryPrefixNamesItsKindOfTarget) {
  // Prefixes are case-sensitive and need something after them. The mssql form needs the @, a
  // server and a database, while the login may be empty; a password is not part of it.
  const std::pair<const char*, const char*> cases[] = {
      {"sqlite:/srv/zv30.db", "sqlite|/srv/zv30.db"},
      {"sqlite:C:\\3.0\\zv30.db", "sqlite|C:\\3.0\\zv30.db"},
      {"sqlite:", "none"},
      {"SQLITE:/srv/zv30.db", "none"},
      {"mssql://sa@.\\SQLEXPRESS/zvra30", "mssql|sa|.\\SQLEXPRESS|zvra30|"},
      {"mssql://@SHOP-PC\\SQLEXPRESS/zvra30", "mssql||SHOP-PC\\SQLEXPRESS|zvra30|"},
      {"mssql://sa@SHOP,1433/zv30", "mssql|sa|SHOP,1433|zv30|"},
      {"mssql://shop/zvra30", "none"},
      {"mssql://sa@shop/", "none"},
      {"mssql://sa@/zvra30", "none"},
      {"odbc:DSN=zv30;UID=sa;PWD=secret", "odbc|DSN=zv30;UID=sa;PWD=secret"},
      {"odbc:Driver={ODBC Driver 18 for SQL Server};Server=SHOP", "odbc|Driver={ODBC Driver 18 for SQL Server};Server=SHOP"},
      {"odbc:", "none"},
      {"ODBC:DSN=zv30", "none"},
      {"SHOP-PC\\SQLEXPRESS", "none"},
      {"", "none"},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(Shown(ParseTargetAddress(text)), expected) << text;
}

// The window's server box names the embedded file or an ODBC database whole; any other text
// is a SQL Server, with the login, password and database from their own boxes.
TEST(TargetAddress, TheSettingsNameTheTargetByTheServerBox) {
  UpgradeSettings settings;
  settings.login = "sa";
  settings.password = "pw";
  settings.database = "zvra30";
  // A bare odbc: has no connection string, so it is no ODBC address and falls back to being the
  // name of a SQL Server.
  const std::pair<const char*, const char*> cases[] = {
      {"sqlite:/srv/zv30.db", "sqlite|/srv/zv30.db"},
      {"odbc:DSN=zv30", "odbc|DSN=zv30"},
      {"SHOP-PC\\SQLEXPRESS", "mssql|sa|SHOP-PC\\SQLEXPRESS|zvra30|pw"},
      {"odbc:", "mssql|sa|odbc:|zvra30|pw"},
  };
  for (auto [server, expected] : cases) {
    settings.server = server;
    EXPECT_EQ(Shown(TargetOf(settings)), expected) << server;
  }
  // The text built for an embedded file must parse back to the same path.
  settings.server = EmbeddedTargetText("/srv/zv30.db");
  EXPECT_EQ(Shown(TargetOf(settings)), "sqlite|/srv/zv30.db");
}

TEST(TargetAddress, EverySecretOfAConnectionStringIsMasked) {
  // A key counts as secret when it contains pwd or password in any letter case; the same words as
  // values stay visible. A braced value runs to its closing brace, and a doubled brace does not
  // close it: PWD={se;cr}}et};UID=sa becomes PWD=***;UID=sa. Without a closing brace, the rest of
  // the text is masked.
  const std::pair<const char*, const char*> cases[] = {
      {"DSN=zv30;UID=sa;PWD=secret", "DSN=zv30;UID=sa;PWD=***"},
      {"DSN=zv30;pwd=secret;UID=sa", "DSN=zv30;pwd=***;UID=sa"},
      {"Server=SHOP;Password=secret;", "Server=SHOP;Password=***;"},
      {"Server=SHOP;PASSWORD=se=cret", "Server=SHOP;PASSWORD=***"},
      {"DbPassword=a;MyPwdHint=b;Pwd2=c", "DbPassword=***;MyPwdHint=***;Pwd2=***"},
      {"PWD={se;cr}}et};UID=sa", "PWD=***;UID=sa"},
      {"PWD={se;cret", "PWD=***"},
      {"PWD=", "PWD=***"},
      {"UID=pwd;Database=password", "UID=pwd;Database=password"},
      {"Driver={SQLite3};Database=/srv/zv30.db", "Driver={SQLite3};Database=/srv/zv30.db"},
      {"DSN=zv30;;Trusted_Connection;PWD=x", "DSN=zv30;;Trusted_Connection;PWD=***"},
      {"", ""},
  };
  for (auto [text, expected] : cases) EXPECT_EQ(MaskedSecrets(text), expected) << text;
}

// The dialect follows the database the driver reached, as its product name says.
TEST(TargetAddress, TheDriversProductNameChoosesTheDialect) {
  // Addresses are compared, so each dialect function has to return the same object on every call.
  EXPECT_EQ(DialectOfDbms("Microsoft SQL Server"), &SqlServerDialect());
  EXPECT_EQ(DialectOfDbms("SQLite"), &EmbeddedDialect());
  EXPECT_EQ(DialectOfDbms("sqlite3"), &EmbeddedDialect());
  EXPECT_EQ(DialectOfDbms("PostgreSQL"), nullptr);
  EXPECT_EQ(DialectOfDbms("SQL Server"), nullptr);  // Sybase's, through FreeTDS
  EXPECT_EQ(DialectOfDbms(""), nullptr);
}
