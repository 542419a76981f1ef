#pragma once

#include <map>
#include <string>
#include <vector>

namespace zv {

// Texts cut to fit their column: how many, and the first record they came from.
struct CutTexts {
  int count = 0;
  std::string firstRecord;
};

// The texts a connection's writes cut, by "table.column". The record layer records each
// cut; the step loop, which knows the source record, names it afterwards.
class TextCutLog {
 public:
  void Record(const std::string& table, const std::string& column);
  // Gives the cuts recorded since the last call, if they are the first of their column,
  // the record they came from.
  void NameRecord(const std::string& record);
  bool HasUnnamed() const { return !unnamed_.empty(); }
  const std::map<std::string, CutTexts>& Entries() const { return entries_; }

 private:
  std::map<std::string, CutTexts> entries_;
  std::vector<std::string> unnamed_;
};

}  // namespace zv
