/*
 * Turns the text naming a 3.0 target into one of the three address types, and masks secrets in
 * such text before it is shown or kept. ParseTargetAddress and TargetOf both try NamedWhole first,
 * so a sqlite: or odbc: text gives the same address through either; they differ in what they make
 * of the rest. Masking walks a connection string part by part and copies everything but the secret
 * values unchanged.
 */
#include "upgrade/TargetAddress.h"

#include <algorithm>
#include <regex>

#include "toolkit/AsciiCase.h"

namespace zv {
namespace {

constexpr std::string_view kEmbeddedPrefix = "sqlite:";
constexpr std::string_view kOdbcPrefix = "odbc:";

// The rest of `text` after `prefix`, when it starts so and something follows.
std::optional<std::string> After(std::string_view prefix, const std::string& text) {
  // The prefix must match in exact case, and a bare "sqlite:" counts as no match, so TargetOf
  // takes it as a SQL Server name.
  if (!text.starts_with(prefix) || text.size() == prefix.size()) return std::nullopt;
  return text.substr(prefix.size());
}

// The targets a text names whole: the embedded file and an ODBC database.
std::optional<TargetAddress> NamedWhole(const std::string& text) {
  if (auto path = After(kEmbeddedPrefix, text)) return EmbeddedAddress{*path};
  if (auto connection = After(kOdbcPrefix, text)) return OdbcAddress{*connection};
  return std::nullopt;
}

std::optional<SqlServerAddress> SqlServerOf(const std::string& text) {
  static const std::regex kTarget(R"(^mssql://([^@/]*)@([^/]+)/(.+)$)");
  std::smatch match;
  if (!std::regex_match(text, match, kTarget)) return std::nullopt;
  return SqlServerAddress{match[2], match[1], "", match[3]};
}

bool IsSecret(std::string_view key) {
  std::string lower = AsciiLower(key);
  return lower.find("pwd") != std::string::npos || lower.find("password") != std::string::npos;
}

// Where the value starting at `start` ends: at the next ";" outside braces (a braced value
// may hold ";", and "}}" in it stands for one "}").
std::size_t ValueEnd(std::string_view text, std::size_t start) {
  std::size_t plainFrom = start;
  if (start < text.size() && text[start] == '{') {
    std::size_t closing = start + 1;
    // "}}" is stepped over as a pair, so {a}};b} ends at its last brace. A brace that is never
    // closed runs to the end of the text, so a secret in it is masked whole.
    while (closing < text.size() && (text[closing] != '}' || text.substr(closing, 2) == "}}")) {
      closing += text[closing] == '}' ? 2 : 1;
    }
    plainFrom = closing;
  }
  return std::min(text.find(';', plainFrom), text.size());
}

}  // namespace

std::optional<TargetAddress> ParseTargetAddress(const std::string& text) {
  if (auto whole = NamedWhole(text)) return whole;
  if (auto server = SqlServerOf(text)) return *server;
  return std::nullopt;
}

TargetAddress TargetOf(const UpgradeSettings& settings) {
  if (auto whole = NamedWhole(settings.server)) return *whole;
  return SqlServerAddress{settings.server, settings.login, settings.password, settings.database};
}

std::string EmbeddedTargetText(const std::string& path) { return std::string(kEmbeddedPrefix) + path; }

std::string MaskedSecrets(std::string_view connectionString) {
  std::string masked;
  std::size_t at = 0;
  while (at < connectionString.size()) {
    std::size_t equals = connectionString.find('=', at);
    std::size_t semicolon = connectionString.find(';', at);
    // With no ";" left, semicolon is npos, the largest value, so a last part that has "=" still
    // goes to the else branch.
    if (equals == std::string_view::npos || equals > semicolon) {  // a part without a value
      std::size_t end = std::min(semicolon, connectionString.size());
      masked.append(connectionString.substr(at, end - at));
      at = end;
    } else {
      std::size_t end = ValueEnd(connectionString, equals + 1);
      masked.append(connectionString.substr(at, equals + 1 - at));
      std::string_view value = connectionString.substr(equals + 1, end - equals - 1);
      masked.append(IsSecret(connectionString.substr(at, equals - at)) ? std::string_view("***") : value);
      at = end;
    }
    if (at < connectionString.size()) masked += connectionString[at++];  // the ";" after a part
  }
  return masked;
}

std::string WithSecretsMasked(const std::string& serverBox) {
  if (auto connection = After(kOdbcPrefix, serverBox)) return std::string(kOdbcPrefix) + MaskedSecrets(*connection);
  return serverBox;
}

}  // namespace zv
