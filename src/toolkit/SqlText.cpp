/*
 * Reads and rewrites SQL as plain text, without a full parser: it quotes names and values, cuts a
 * batch into statements, recognises a few statement shapes and turns some server syntax into
 * SQLite's. The recognisers answer nullopt or false for a shape they do not know, and Query::Open
 * then runs the select in the ordinary way. Query::ExecSQL pairs SplitBatch with ParameterMarks to
 * hand each statement its share of the values.
 */
#include "toolkit/SqlText.h"

#include <cctype>
#include <functional>
#include <regex>

namespace zv {
namespace {

// Calls `onCode` for every stretch of the text outside quotes ('...', "...", [...]) and
// copies quoted stretches unchanged.
template <class F>
std::string RewriteOutsideQuotes(std::string_view sql, F onCode) {
  std::string out;
  std::size_t pos = 0;
  while (pos < sql.size()) {
    std::size_t quote = sql.find_first_of("'\"[", pos);
    out += onCode(sql.substr(pos, quote == std::string_view::npos ? std::string_view::npos : quote - pos));
    if (quote == std::string_view::npos) break;
    char close = sql[quote] == '[' ? ']' : sql[quote];
    std::size_t end = quote + 1;
    while (true) {
      end = sql.find(close, end);
      if (end == std::string_view::npos || end + 1 >= sql.size() || sql[end + 1] != close) break;
      end += 2;  // a doubled quote stays inside the text
    }
    // A quote that is never closed takes in the rest of the text, which is copied as it stands.
    std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
    out += sql.substr(quote, stop - quote);
    pos = stop;
  }
  return out;
}

// SQLite's 'now' is UTC, so 'localtime' is needed to give local time as getdate() does; %f carries
// the milliseconds. The \b leaves a longer name such as mygetdate() alone.
std::string ReplaceGetDate(std::string_view code) {
  static const std::regex kGetDate(R"(\bgetdate\s*\(\s*\))", std::regex::icase);
  return std::regex_replace(std::string(code), kGetDate, "strftime('%Y-%m-%d %H:%M:%f','now','localtime')");
}

}  // namespace

// Doubles apostrophes but adds no surrounding quotes: it's becomes it''s.
std::string QuoteSqlText(std::string_view text) {
  if (text.find('\'') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

// Inside brackets just the closing one needs doubling: a]b becomes [a]]b].
std::string QuoteIdentifier(std::string_view name) {
  std::string out = "[";
  for (char c : name) {
    out += c;
    if (c == ']') out += ']';
  }
  return out + "]";
}

std::vector<std::string> SplitBatch(std::string_view text) {
  std::vector<std::string> statements;
  std::string current;
  bool inQuote = false;
  for (char c : text) {
    // A doubled apostrophe flips the flag twice, so a line break later in the same text still does
    // not split it.
    if (c == '\'') inQuote = !inQuote;
    if ((c == '\n' || c == '\r') && !inQuote) {
      // Drops blank pieces, such as the one between \r and \n; a semicolon inside a line does not
      // split it.
      if (current.find_first_not_of(" \t;") != std::string::npos) statements.push_back(current);
      current.clear();
    } else {
      current += c;
    }
  }
  if (current.find_first_not_of(" \t;") != std::string::npos) statements.push_back(current);
  return statements;
}

std::size_t ParameterMarks(std::string_view sql) {
  std::size_t marks = 0;
  bool inQuote = false;
  for (char c : sql) {
    if (c == '\'') inQuote = !inQuote;
    if (c == '?' && !inQuote) ++marks;
  }
  return marks;
}

// Read by hand: every row appended asks this, and a regular expression costs more than the
// row's insert.
std::optional<std::string> EmptySelectTable(std::string_view sql) {
  std::size_t at = 0;
  auto blanks = [&] {
    std::size_t start = at;
    while (at < sql.size() && std::isspace(static_cast<unsigned char>(sql[at]))) ++at;
    return at > start;
  };
  auto word = [&](std::string_view expected) {
    // Position never passes the end, so this unsigned subtraction cannot wrap.
    if (sql.size() - at < expected.size()) return false;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (std::tolower(static_cast<unsigned char>(sql[at + i])) != expected[i]) return false;
    }
    at += expected.size();
    return true;
  };
  blanks();
  bool head = word("select") && blanks() && word("top") && blanks() && word("0") && blanks() && word("*") &&
              blanks() && word("from") && blanks();
  auto isNameChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  if (!head || at == sql.size() || std::isdigit(static_cast<unsigned char>(sql[at])) || !isNameChar(sql[at])) {
    return std::nullopt;
  }
  std::size_t nameStart = at;
  while (at < sql.size() && isNameChar(sql[at])) ++at;
  std::string name(sql.substr(nameStart, at - nameStart));
  blanks();
  if (at < sql.size() && sql[at] == ';') ++at;
  blanks();
  // Anything after the name, such as a where clause or an alias, makes this a different select.
  if (at != sql.size()) return std::nullopt;
  return name;
}

// After the name may come where, order by or the end, so "from a, b" gives nullopt, while "select
// (select 1 from a) from b" moves on to b.
std::optional<std::string> SingleTableOf(std::string_view sql) {
  static const std::regex kSingle(
      R"(^\s*select\s[\s\S]*?\sfrom\s+\[?([A-Za-z_][A-Za-z0-9_]*)\]?\s*(?:(?:where|order\s+by)\s[\s\S]*)?;?\s*$)",
      std::regex::icase);
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(sql.begin(), sql.end(), match, kSingle)) return std::nullopt;
  return match[1].str();
}

std::optional<std::string> WrittenTable(const std::string& sql) {
  // The lookahead keeps "delete from dbo.T" from being read as a delete on a table called from; it
  // yields nullopt.
  static const std::regex kWrite(
      R"(^\s*(?:update|delete\s+from|delete(?!\s+from\b)|insert\s+into)\s+\[?([A-Za-z_][A-Za-z0-9_]*)\]?(?:[\s(][\s\S]*)?)",
      std::regex::icase);
  std::smatch match;
  if (!std::regex_match(sql, match, kWrite)) return std::nullopt;
  return match[1].str();
}

bool InsertsOneRow(std::string_view sql) {
  static const std::regex kHead(R"(^\s*insert\s+into\s+[^\s(]+\s*(?:\([^()]*\))?\s*values\s*\()", std::regex::icase);
  std::match_results<std::string_view::const_iterator> head;
  if (!std::regex_search(sql.begin(), sql.end(), head, kHead)) return false;
  // The head match ends just past the opening parenthesis of the values, hence 1. For (f(1), ')')
  // depth goes 2, 1, 0, as the quoted parenthesis is skipped.
  int depth = 1;
  char quote = 0;
  std::size_t at = static_cast<std::size_t>(head.length(0));
  for (; at < sql.size() && depth > 0; ++at) {
    char c = sql[at];
    if (quote) {
      if (c == quote) quote = 0;  // a doubled quote closes and opens again
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '[') {
      quote = ']';
    } else {
      depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    }
  }
  if (depth > 0) return false;
  std::string_view rest = sql.substr(at);
  // A second row, as in (1), (2), leaves ", (2)" here and gives false.
  return rest.find_first_not_of(" \t\r\n;") == std::string_view::npos;
}

std::string TranslateToSqlite(std::string_view sql) {
  std::string text = RewriteOutsideQuotes(sql, ReplaceGetDate);
  static const std::regex kTop(R"(^(\s*select\s+)top\s+(\d+)\s+([\s\S]*?)\s*;?\s*$)", std::regex::icase);
  std::smatch match;
  // "select top 5 a from t order by b;" becomes "select a from t order by b limit 5"; the
  // semicolon must go because limit comes last.
  if (std::regex_match(text, match, kTop)) text = match[1].str() + match[3].str() + " limit " + match[2].str();
  return text;
}

std::size_t StatementTextHash::operator()(std::string_view sql) const {
  constexpr std::size_t kEnd = 48;
  std::hash<std::string_view> hash;
  if (sql.size() <= 2 * kEnd) return hash(sql);
  // Long texts that differ just in the middle share a hash, so telling them apart is left to the
  // equality comparison. The factor 31 stops equal ends from cancelling out in the xor.
  return hash(sql.substr(0, kEnd)) ^ (hash(sql.substr(sql.size() - kEnd)) * 31) ^ sql.size();
}

}  // namespace zv
