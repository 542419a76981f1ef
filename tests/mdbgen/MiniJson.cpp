#include "MiniJson.h"

#include <stdexcept>

#include "toolkit/Unicode.h"

namespace {

class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value();
    SkipSpace();
    if (pos_ != text_.size()) Fail();
    return value;
  }

 private:
  [[noreturn]] void Fail() const { throw std::runtime_error("bad JSON at " + std::to_string(pos_)); }

  void SkipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }

  bool Take(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  void Expect(char c) {
    if (!Take(c)) Fail();
  }

  JsonValue Value() {
    SkipSpace();
    JsonValue value;
    if (text_.substr(pos_, 4) == "null") {
      pos_ += 4;
    } else if (Take('"')) {
      value.kind = JsonValue::Kind::String;
      value.text = StringBody();
    } else if (Take('[')) {
      value.kind = JsonValue::Kind::Array;
      Items(value);
    } else if (Take('{')) {
      value.kind = JsonValue::Kind::Object;
      Members(value);
    } else {
      Fail();
    }
    return value;
  }

  void Items(JsonValue& array) {
    if (Take(']')) return;
    do {
      array.items.push_back(Value());
    } while (Take(','));
    Expect(']');
  }

  void Members(JsonValue& object) {
    if (Take('}')) return;
    do {
      Expect('"');
      std::string key = StringBody();
      Expect(':');
      object.members.emplace_back(std::move(key), Value());
    } while (Take(','));
    Expect('}');
  }

  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail();
    unsigned value = std::stoul(std::string(text_.substr(pos_, 4)), nullptr, 16);
    pos_ += 4;
    return value;
  }

  unsigned Escaped() {
    unsigned code = Hex4();
    if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
      pos_ += 2;
      code = 0x10000 + ((code - 0xD800) << 10) + (Hex4() - 0xDC00);
    }
    return code;
  }

  std::string StringBody() {
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail();
      switch (char e = text_[pos_++]) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': zv::AppendUtf8(out, Escaped()); break;
        default: out += e;
      }
    }
    Expect('"');
    return out;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

const JsonValue& JsonValue::operator[](std::string_view key) const {
  for (const auto& [name, value] : members) {
    if (name == key) return value;
  }
  throw std::runtime_error("no JSON member " + std::string(key));
}

JsonValue ParseJson(std::string_view text) { return Parser(text).Document(); }
