#include "targets/ServerCollation.h"

#include <algorithm>
#include <iterator>

#include "toolkit/Unicode.h"

// The server's rules, as SQL Server documents them for its Windows collations: "CI" folds
// case, "AS" keeps accents, no "_KS" means kana-insensitive and no "_WS" width-insensitive;
// "=" pads the shorter text with blanks (ANSI SQL-92), so trailing blanks do not count.
// Where the server's tables are not documented (letters of other scripts, half-width
// katakana, a trailing ideographic space) the texts stay apart, the stricter comparison.
namespace zv {
namespace {

// Upper-case letters that fold to lower case: a run of code points moved by `shift`, or
// (shift 1, `alternating`) a run of upper/lower pairs that begins with an upper case letter.
struct CaseRun {
  char32_t first;
  char32_t last;
  int shift;
  bool alternating;
};

constexpr CaseRun kCaseRuns[] = {
    {0x0041, 0x005A, 0x20, false}, {0x00C0, 0x00D6, 0x20, false}, {0x00D8, 0x00DE, 0x20, false},
    {0x0100, 0x012F, 1, true},     {0x0132, 0x0137, 1, true},     {0x0139, 0x0148, 1, true},
    {0x014A, 0x0177, 1, true},     {0x0178, 0x0178, 0xFF - 0x178, false}, {0x0179, 0x017E, 1, true},
    {0x0386, 0x0386, 0x26, false}, {0x0388, 0x038A, 0x25, false}, {0x038C, 0x038C, 0x40, false},
    {0x038E, 0x038F, 0x3F, false}, {0x0391, 0x03A1, 0x20, false}, {0x03A3, 0x03AB, 0x20, false},
    {0x0400, 0x040F, 0x50, false}, {0x0410, 0x042F, 0x20, false}, {0x0460, 0x0481, 1, true},
    {0x048A, 0x04BF, 1, true},     {0x04C1, 0x04CE, 1, true},     {0x04D0, 0x052F, 1, true},
    {0x0531, 0x0556, 0x30, false}, {0x1E00, 0x1E95, 1, true},     {0x1EA0, 0x1EFF, 1, true},
};

constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kFullWidthFirst = 0xFF01, kFullWidthLast = 0xFF5E;  // ！ to ～
constexpr char32_t kFullWidthShift = 0xFEE0;
// ￠￡￢￣￤￥￦, U+FFE0 to U+FFE6, as their narrow forms.
constexpr char32_t kFullWidthSigns[] = {0x00A2, 0x00A3, 0x00AC, 0x00AF, 0x00A6, 0x00A5, 0x20A9};
constexpr char32_t kKatakanaFirst = 0x30A1, kKatakanaLast = 0x30F6;  // ァ to ヶ
constexpr char32_t kKatakanaIterationFirst = 0x30FD, kKatakanaIterationLast = 0x30FE;  // ヽヾ
constexpr char32_t kKatakanaShift = 0x60;

char32_t NarrowForm(char32_t c) {
  if (c >= kFullWidthFirst && c <= kFullWidthLast) return c - kFullWidthShift;
  if (c >= 0xFFE0 && c < 0xFFE0 + std::size(kFullWidthSigns)) return kFullWidthSigns[c - 0xFFE0];
  if (c == kIdeographicSpace) return U' ';
  return c;
}

char32_t Hiragana(char32_t c) {
  bool katakana = (c >= kKatakanaFirst && c <= kKatakanaLast) ||
                  (c >= kKatakanaIterationFirst && c <= kKatakanaIterationLast);
  return katakana ? c - kKatakanaShift : c;
}

char32_t LowerCase(char32_t c) {
  auto run = std::find_if(std::begin(kCaseRuns), std::end(kCaseRuns),
                          [c](const CaseRun& r) { return c >= r.first && c <= r.last; });
  if (run == std::end(kCaseRuns)) return c;
  if (run->alternating && (c - run->first) % 2 != 0) return c;  // already lower case
  return c + static_cast<char32_t>(run->shift);
}

char32_t Folded(char32_t c) { return LowerCase(Hiragana(NarrowForm(c))); }

// The code point starting at `i` and its length in bytes; 0 as length for a byte that
// begins no well-formed character, which then stands for itself.
std::size_t DecodeAt(std::string_view text, std::size_t i, char32_t& code) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char lead = byte(i);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (lead >= 0xF5 || length == 0 || i + length > text.size()) return 0;
  code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  return length;
}

}  // namespace

std::string ServerTextKey(std::string_view utf8) {
  std::string key;
  AppendServerTextKey(key, utf8);
  return key;
}

void AppendServerTextKey(std::string& key, std::string_view utf8) {
  utf8 = utf8.substr(0, utf8.find_last_not_of(' ') + 1);  // npos + 1 is 0: all blanks
  key.reserve(key.size() + utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    char32_t code = 0;
    std::size_t length = c < 0x80 ? 0 : DecodeAt(utf8, i, code);
    if (length == 0) {
      key += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      ++i;
      continue;
    }
    AppendUtf8(key, Folded(code));
    i += length;
  }
}

int CompareLikeServer(std::string_view a, std::string_view b) {
  return ServerTextKey(a).compare(ServerTextKey(b));
}

}  // namespace zv
