/*
 * Keeps the whole file as lines in memory, so a write changes or adds one line and leaves
 * comments, blank lines and other sections in place. The constructor loads the lines; lookups go
 * from a key to its section header, then through the lines up to the next header. Write edits the
 * lines and saves the file at once, while reads never go back to the disk.
 */
#include "app/RegistryFile.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "toolkit/AsciiCase.h"

namespace zv {
namespace {

std::string_view Trim(std::string_view text) {
  std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The key path of a "[...]" line.
std::optional<std::string_view> SectionName(std::string_view line) {
  std::string_view text = Trim(line);
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return std::nullopt;
  return Trim(text.substr(1, text.size() - 2));
}

// The value name of a "name=value" line; comments and other lines have none.
std::optional<std::string_view> ValueName(std::string_view line) {
  std::size_t equals = line.find('=');
  // Without "=", equals is npos and min makes the name the whole line; the check below then
  // rejects it.
  std::string_view name = Trim(line.substr(0, std::min(equals, line.size())));
  if (equals == std::string_view::npos || name.empty() || name[0] == ';' || name[0] == '#') return std::nullopt;
  return name;
}

}  // namespace

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  std::ifstream file(path_, std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      // One CRLF line is enough for Save to end every line that way.
      crlf_ = true;
    }
    lines_.push_back(line);
  }
}

std::optional<std::size_t> RegistryFile::FindSection(std::string_view key) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::optional<std::string_view> section = SectionName(lines_[i]);
    // With duplicate sections the first one wins, for reading and writing alike.
    if (section && SameName(*section, key)) return i;
  }
  return std::nullopt;
}

bool RegistryFile::HasKey(std::string_view key) const {
  return std::ranges::any_of(lines_, [&](const std::string& line) {
    std::optional<std::string_view> section = SectionName(line);
    if (!section) return false;
    // For key "A\B", section "A\B\C" has a backslash at index 3, so only its first 3 characters
    // are compared; "A\BC" is compared whole and does not match.
    bool isSubkey = section->size() > key.size() && (*section)[key.size()] == '\\';
    return SameName(section->substr(0, isSubkey ? key.size() : section->size()), key);
  });
}

std::size_t RegistryFile::SectionEnd(std::size_t header) const {
  std::size_t end = header + 1;
  while (end < lines_.size() && !SectionName(lines_[end])) ++end;
  return end;
}

std::optional<std::size_t> RegistryFile::FindValue(std::size_t header, std::string_view name) const {
  for (std::size_t i = header + 1; i < SectionEnd(header); ++i) {
    std::optional<std::string_view> valueName = ValueName(lines_[i]);
    if (valueName && SameName(*valueName, name)) return i;
  }
  return std::nullopt;
}

std::string RegistryFile::Read(std::string_view key, std::string_view name) const {
  std::optional<std::size_t> header = FindSection(key);
  std::optional<std::size_t> line = header ? FindValue(*header, name) : std::nullopt;
  if (!line) return "";
  // Only the name was trimmed, not the value: "Ver= 2.3" reads as " 2.3".
  return lines_[*line].substr(lines_[*line].find('=') + 1);
}

void RegistryFile::Write(std::string_view key, std::string_view name, std::string_view value) {
  std::optional<std::size_t> header = FindSection(key);
  // HasKey can be true through a subkey alone; writing still needs the key's own section.
  if (!header) throw std::runtime_error("registry key not found: " + std::string(key));
  std::string line = std::string(name) + "=" + std::string(value);
  if (std::optional<std::size_t> existing = FindValue(*header, name)) {
    lines_[*existing] = line;
  } else {
    // After the section's last line with text, so that a blank line before the next section stays.
    std::size_t at = SectionEnd(*header);
    while (at > *header + 1 && Trim(lines_[at - 1]).empty()) --at;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
  }
  Save();
}

void RegistryFile::Save() const {
  std::ofstream file(path_, std::ios::binary | std::ios::trunc);
  for (const std::string& line : lines_) file << line << (crlf_ ? "\r\n" : "\n");
  // A failed open or an earlier failed write also shows here, since the stream keeps its error
  // state.
  if (!file.flush()) throw std::runtime_error("cannot write the registry file " + path_);
}

}  // namespace zv
