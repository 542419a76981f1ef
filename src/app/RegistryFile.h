#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// An INI file standing in for the registry: one section per key path, named with its hive,
// e.g. [HKEY_LOCAL_MACHINE\SOFTWARE\Tavirok], and one "name=value" line per string value.
// Key and value names match regardless of ASCII case, as in the registry; text is UTF-8.
class RegistryFile {
 public:
  // Reads the file; an empty path or a missing file holds no keys.
  explicit RegistryFile(std::string path);

  // A key exists when its section, or the section of one of its subkeys, does.
  bool HasKey(std::string_view key) const;
  // The value's text exactly as stored; a missing value reads as empty text.
  std::string Read(std::string_view key, std::string_view name) const;
  // Sets the value in the key's existing section and saves the file; an error when the key
  // does not exist or the file cannot be written.
  void Write(std::string_view key, std::string_view name, std::string_view value);

 private:
  std::optional<std::size_t> FindSection(std::string_view key) const;
  std::size_t SectionEnd(std::size_t header) const;
  std::optional<std::size_t> FindValue(std::size_t header, std::string_view name) const;
  void Save() const;

  std::string path_;
  std::vector<std::string> lines_;
  bool crlf_ = false;
};

}  // namespace zv
