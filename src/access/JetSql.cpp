/*
 * Turns the text of a Jet select into a Select structure in two passes. The Lexer first cuts the
 * whole statement into tokens, so an unreadable character anywhere is reported before any grammar
 * error. The Parser then walks the tokens by recursive descent, with OR, AND, NOT and comparison
 * each a level of their own that calls the next tighter one. Both report errors with a one-based
 * byte position and the statement. Column and table names are taken as written and not checked
 * here.
 */
#include "access/JetSql.h"

#include <cctype>

#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"

namespace zv::jet {
namespace {

// For quoted tokens `text` is the content without its delimiters; `at` is the zero-based byte
// offset in the statement, used for error positions.
struct Token {
  enum class Type { Word, Name, Text, Number, Date, Symbol, End } type = Type::End;
  std::string text;
  std::size_t at = 0;
};

// Bytes from 0x80 up count as word characters, so names in Chinese need no brackets. The casts
// matter because a negative char is not a valid argument to isalnum.
bool IsWordChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

class Lexer {
 public:
  explicit Lexer(std::string_view sql) : sql_(sql) {}

  std::vector<Token> Tokens() {
    std::vector<Token> tokens;
    while (true) {
      while (pos_ < sql_.size() && std::isspace(static_cast<unsigned char>(sql_[pos_]))) ++pos_;
      if (pos_ >= sql_.size()) break;
      tokens.push_back(Next());
    }
    // The closing End token lets the parser peek without checking bounds.
    tokens.push_back({Token::Type::End, "", sql_.size()});
    return tokens;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw Error(what + " at position " + std::to_string(pos_ + 1) + " of: " + std::string(sql_));
  }

  // Reads up to `close`; a doubled `close` inside stands for one.
  std::string Quoted(char close) {
    std::string text;
    for (++pos_; pos_ < sql_.size(); ++pos_) {
      if (sql_[pos_] == close) {
        // Text and dates treat a doubled delimiter as one character, so 'it''s' gives it's; a
        // bracketed name ends at its first ].
        if (close == ']' || pos_ + 1 >= sql_.size() || sql_[pos_ + 1] != close) {
          ++pos_;
          return text;
        }
        ++pos_;
      }
      text += sql_[pos_];
    }
    Fail("unterminated text");
  }

  Token Next() {
    // Saved before Quoted moves pos_, so that the token points at its opening delimiter.
    std::size_t start = pos_;
    char c = sql_[pos_];
    if (c == '\'' || c == '"') return {Token::Type::Text, Quoted(c), start};
    if (c == '[') return {Token::Type::Name, Quoted(']'), start};
    if (c == '#') return {Token::Type::Date, Quoted('#'), start};
    if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && pos_ + 1 < sql_.size() &&
                                                        std::isdigit(static_cast<unsigned char>(sql_[pos_ + 1])))) {
      // Takes letters and digits greedily and leaves judging the number to the conversion. A sign
      // belongs to it only right after an e: 1e-5 is one token, while 3-2 becomes 3, - and 2.
      // Looking back one character is valid, since the first is a digit or a point.
      while (pos_ < sql_.size() && (std::isalnum(static_cast<unsigned char>(sql_[pos_])) || sql_[pos_] == '.' ||
                                    ((sql_[pos_] == '-' || sql_[pos_] == '+') &&
                                     (sql_[pos_ - 1] == 'e' || sql_[pos_ - 1] == 'E')))) {
        ++pos_;
      }
      return {Token::Type::Number, std::string(sql_.substr(start, pos_ - start)), start};
    }
    if (IsWordChar(c)) {
      while (pos_ < sql_.size() && IsWordChar(sql_[pos_])) ++pos_;
      return {Token::Type::Word, std::string(sql_.substr(start, pos_ - start)), start};
    }
    // Two-character symbols stand before their one-character beginnings, otherwise <= would be
    // read as < and =. The spelling != is stored as <>, so later code meets one form.
    for (std::string_view symbol : {"<>", "<=", ">=", "!=", "=", "<", ">", "(", ")", ",", "*", "-", ";", "?"}) {
      if (sql_.substr(pos_, symbol.size()) == symbol) {
        pos_ += symbol.size();
        return {Token::Type::Symbol, std::string(symbol == "!=" ? "<>" : symbol), start};
      }
    }
    Fail("unexpected character");
  }

  std::string_view sql_;
  std::size_t pos_ = 0;
};

// A date literal as Jet writes it: yyyy-mm-dd or m/d/yyyy, with an optional time.
DateTime ParseDateLiteral(const std::string& text) {
  int a = 0, b = 0, c = 0, hour = 0, minute = 0, second = 0;
  char s1 = 0, s2 = 0;
  int read = 0;
  // The blank before %n skips the space after the date, so `read` points at the time, if any. For
  // "2024-3-5 10:30" the parts are 2024, 3 and 5 and the rest is "10:30". Both separators must be
  // the same.
  if (std::sscanf(text.c_str(), " %d%c%d%c%d %n", &a, &s1, &b, &s2, &c, &read) < 5 || s1 != s2 ||
      (s1 != '-' && s1 != '/')) {
    throw Error("不是日期：#" + text + "#");
  }
  std::string rest = text.substr(static_cast<std::size_t>(read));
  // Hours and minutes are required once a time is given; missing seconds stay 0.
  if (!rest.empty() && std::sscanf(rest.c_str(), "%d:%d:%d", &hour, &minute, &second) < 2) {
    throw Error("不是日期：#" + text + "#");
  }
  try {
    // Dashes mean year first, slashes month first: 3/5/2024 is passed as 2024, 3, 5, the fifth of
    // March.
    return s1 == '-' ? DateTime::FromParts(a, b, c, hour, minute, second)
                     : DateTime::FromParts(c, a, b, hour, minute, second);
  } catch (const Error&) {
    // Parts that make no real date are reported with the literal as written.
    throw Error("不是日期：#" + text + "#");
  }
}

class Parser {
 public:
  explicit Parser(std::string_view sql) : sql_(sql), tokens_(Lexer(sql).Tokens()) {}

  Select Parse() {
    Select select;
    ExpectWord("SELECT");
    // A minus sign is a token of its own, so a negative count is refused here.
    if (AcceptWord("TOP")) select.top = modes::TextToInteger(Take(Token::Type::Number).text);
    do {
      select.items.push_back(Item());
    } while (AcceptSymbol(","));
    ExpectWord("FROM");
    select.table = Name();
    if (AcceptWord("WHERE")) select.where = Or();
    if (AcceptWord("ORDER")) {
      ExpectWord("BY");
      do {
        OrderItem item{Name()};
        if (AcceptWord("DESC")) item.descending = true;
        else AcceptWord("ASC");
        select.orderBy.push_back(item);
      } while (AcceptSymbol(","));
    }
    AcceptSymbol(";");
    // Anything after the one optional semicolon is an error, so a second statement is not silently
    // ignored.
    if (Peek().type != Token::Type::End) Fail("unexpected text");
    return select;
  }

 private:
  const Token& Peek() const { return tokens_[pos_]; }

  [[noreturn]] void Fail(const std::string& what) const {
    throw Error(what + " at position " + std::to_string(Peek().at + 1) + " of: " + std::string(sql_));
  }

  // `word` must be given in upper case. Only unquoted words match, so a column written [Order] is
  // not taken for the keyword.
  bool IsWord(const char* word) const { return Peek().type == Token::Type::Word && Upper(Peek().text) == word; }

  bool AcceptWord(const char* word) {
    if (!IsWord(word)) return false;
    ++pos_;
    return true;
  }

  void ExpectWord(const char* word) {
    if (!AcceptWord(word)) Fail(std::string("expected ") + word);
  }

  bool AcceptSymbol(const char* symbol) {
    if (Peek().type != Token::Type::Symbol || Peek().text != symbol) return false;
    ++pos_;
    return true;
  }

  // Callers ask for Word or Number, so the End token is not consumed and pos_ stays within the
  // tokens.
  Token Take(Token::Type type) {
    if (Peek().type != type) Fail("unexpected text");
    return tokens_[pos_++];
  }

  // An unquoted keyword is refused as a name, so that "SELECT FROM t" fails at FROM instead of
  // reading it as a column. In brackets the same word is allowed.
  std::string Name() {
    static const char* const kReserved[] = {"SELECT", "FROM", "WHERE", "ORDER", "BY", "AND", "OR",
                                            "NOT",    "IS",   "NULL",  "AS",    "TOP"};
    if (Peek().type == Token::Type::Name) return tokens_[pos_++].text;
    for (const char* word : kReserved) {
      if (IsWord(word)) Fail("expected a name");
    }
    return Take(Token::Type::Word).text;
  }

  SelectItem Item() {
    SelectItem item;
    item.column = AcceptSymbol("*") ? "*" : Name();
    if (item.column != "*" && AcceptWord("AS")) item.alias = Name();
    return item;
  }

  // OR binds loosest: a=1 OR b=2 AND c=3 becomes Or(a=1, And(b=2, c=3)). Repeated ORs nest to the
  // left, each turn making the tree so far the first child.
  Condition Or() {
    Condition left = And();
    while (AcceptWord("OR")) left = Condition{Condition::Kind::Or, "", {}, {}, {std::move(left), And()}};
    return left;
  }

  Condition And() {
    Condition left = Not();
    while (AcceptWord("AND")) left = Condition{Condition::Kind::And, "", {}, {}, {std::move(left), Not()}};
    return left;
  }

  // NOT binds tighter than AND, so NOT a=1 AND b=2 negates just a=1. Parentheses start again at OR
  // and leave no node of their own; they can group conditions but not single operands.
  Condition Not() {
    if (AcceptWord("NOT")) return Condition{Condition::Kind::Not, "", {}, {}, {Not()}};
    if (AcceptSymbol("(")) {
      Condition inner = Or();
      if (!AcceptSymbol(")")) Fail("expected )");
      return inner;
    }
    return Comparison();
  }

  // IS and IS NOT set their own kind and leave `right` unused; a comparison keeps the default kind
  // and stores its symbol in `op`.
  Condition Comparison() {
    Condition condition;
    condition.left = OperandHere();
    if (AcceptWord("IS")) {
      condition.kind = AcceptWord("NOT") ? Condition::Kind::IsNotNull : Condition::Kind::IsNull;
      ExpectWord("NULL");
      return condition;
    }
    for (const char* op : {"=", "<>", "<=", ">=", "<", ">"}) {
      if (AcceptSymbol(op)) {
        condition.op = op;
        condition.right = OperandHere();
        return condition;
      }
    }
    Fail("expected a comparison");
  }

  Operand OperandHere() {
    bool negative = AcceptSymbol("-");
    // The reference stays on this token while pos_ moves on, since the token list does not change
    // during parsing.
    const Token& token = Peek();
    Operand operand;
    if (token.type == Token::Type::Number) {
      // The sign joins the digits before conversion, so -5 is converted as one number; a minus
      // before anything else is an error.
      std::string text = (negative ? "-" : "") + tokens_[pos_++].text;
      // A point or an exponent makes the literal a float: 12 is an integer, while 12.0 and 1e3 are
      // floats.
      bool integral = text.find_first_of(".eE") == std::string::npos;
      operand.literal = integral ? Value{modes::TextToInteger(text)} : Value{modes::TextToFloat(text)};
    } else if (negative) {
      Fail("expected a number");
    } else if (AcceptSymbol("?")) {
      // Parameters are numbered from 0 in the order their ? marks appear, so the values passed
      // must follow the same order.
      operand.parameter = parameters_++;
    } else if (token.type == Token::Type::Text) {
      operand.literal = tokens_[pos_++].text;
    } else if (token.type == Token::Type::Date) {
      operand.literal = ParseDateLiteral(tokens_[pos_++].text);
    } else if (AcceptWord("NULL")) {
      operand.literal = std::monostate{};
    } else if (AcceptWord("TRUE") || AcceptWord("FALSE")) {
      operand.literal = Upper(tokens_[pos_ - 1].text) == "TRUE";
    } else {
      // Whatever is left must be a column name. TRUE and FALSE are tested earlier because Name
      // would accept them.
      operand.column = Name();
    }
    return operand;
  }

  std::string_view sql_;
  std::vector<Token> tokens_;
  std::size_t pos_ = 0;
  int parameters_ = 0;
};

}  // namespace

Select ParseSelect(std::string_view sql) {
  try {
    return Parser(sql).Parse();
  } catch (const ConversionError& e) {
    throw Error(std::string("语句中的数字") + e.what() + "：" + std::string(sql));
  }
}

}  // namespace zv::jet
