/*
 * Counts cuts under "table.column"; only a key's first cut joins unnamed_, so NameRecord sets
 * firstRecord once and later cuts leave it.
 */
#include "toolkit/TextCutLog.h"

namespace zv {

void TextCutLog::Record(const std::string& table, const std::string& column) {
  std::string key = table + "." + column;
  if (entries_[key].count++ == 0) unnamed_.push_back(std::move(key));
}

void TextCutLog::NameRecord(const std::string& record) {
  for (const std::string& key : unnamed_) entries_[key].firstRecord = record;
  unnamed_.clear();
}

}  // namespace zv
