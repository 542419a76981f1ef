#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/Connection.h"

// The bytes in which the Access reader process hands tables to the upgrade.
namespace zv::wire {

class Writer {
 public:
  void U8(std::uint8_t v) { bytes_ += static_cast<char>(v); }
  void U32(std::uint32_t v);
  void I64(std::int64_t v);
  void Text(std::string_view text);
  void Cell(const Value& value);
  void Columns(const TableInfo& info);

  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what Writer wrote; a short or malformed message is an Error.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  std::uint8_t U8();
  std::uint32_t U32();
  std::int64_t I64();
  std::string Text();
  Value Cell();
  // Steps over a cell without decoding it.
  void SkipCell();
  TableInfo Columns();
  bool AtEnd() const { return pos_ == bytes_.size(); }
  std::size_t Position() const { return pos_; }

 private:
  std::string_view Take(std::size_t count);

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace zv::wire
