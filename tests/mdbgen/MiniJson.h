#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Just enough JSON for what the mdb-reader script prints: objects, arrays, strings and null
// (it prints every value as text).
struct JsonValue {
  enum class Kind { Null, String, Array, Object };

  Kind kind = Kind::Null;
  std::string text;
  std::vector<JsonValue> items;
  std::vector<std::pair<std::string, JsonValue>> members;

  bool IsNull() const { return kind == Kind::Null; }
  // The member with that key; throws std::runtime_error when there is none.
  const JsonValue& operator[](std::string_view key) const;
};

// Throws std::runtime_error for anything else.
JsonValue ParseJson(std::string_view text);
