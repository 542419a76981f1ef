/*
 * Fits UTF-8 text to column lengths and tells whether a code page can hold it. Holds and
 * CutToLength both walk the text with DecodeUtf8, which never fails, and look characters up in a
 * CodePageTable that Of builds once and shares.
 */
#include "toolkit/TextLimits.h"

#include <map>
#include <memory>
#include <mutex>

#include "toolkit/CodePage.h"

namespace zv {
namespace {

struct Utf8Char {
  char32_t code;
  std::size_t bytes;
};

// Decodes one character; a malformed byte counts as a character of its own.
Utf8Char DecodeUtf8(std::string_view text, std::size_t pos) {
  auto byte = static_cast<unsigned char>(text[pos]);
  std::size_t length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
  // A bad lead byte or a sequence running past the end yields the byte's own value and a width of
  // 1, so callers' loops move forward.
  if (length == 0 || pos + length > text.size()) return {byte, 1};
  // The mask drops the length bits of the lead byte: E4 BD A0 gives 4, then 0x13D, then 0x4F60.
  char32_t code = length == 1 ? byte : byte & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {byte, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length};
}

}  // namespace

CodePageTable::CodePageTable(unsigned codePage) : number_(codePage), bytes_(CharacterBytes(codePage)) {}

// Kept for the program's life: a run reads one code page, a test a few.
const CodePageTable& CodePageTable::Of(unsigned codePage) {
  static std::mutex guard;
  static std::map<unsigned, std::unique_ptr<CodePageTable>> tables;
  // Held while the table is built too, so two threads asking for one code page share a single
  // table; entries are never removed, so the returned reference stays good.
  std::lock_guard lock(guard);
  std::unique_ptr<CodePageTable>& table = tables[codePage];
  if (!table) table.reset(new CodePageTable(codePage));
  return *table;
}

bool CodePageTable::Holds(std::string_view text) const {
  for (std::size_t pos = 0; pos < text.size();) {
    if (static_cast<unsigned char>(text[pos]) < 0x80) {  // ASCII, nearly every text, at once
      ++pos;
      continue;
    }
    Utf8Char c = DecodeUtf8(text, pos);
    if (c.code >= bytes_.size() || bytes_[c.code] == 0) return false;
    pos += c.bytes;
  }
  return true;
}

std::string CutToLength(std::string_view text, int length, const CodePageTable* codePage) {
  if (length <= 0 || text.size() <= static_cast<std::size_t>(length)) return std::string(text);
  int used = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Utf8Char c = DecodeUtf8(text, pos);
    int units = codePage ? codePage->Bytes(c.code) : c.code > 0xFFFF ? 2 : 1;
    // Stops before a character that would not fit whole: where 中 takes 2 bytes, "a中b" cut to 2
    // gives "a".
    if (used + units > length) break;
    used += units;
    pos += c.bytes;
  }
  return std::string(text.substr(0, pos));
}

}  // namespace zv
