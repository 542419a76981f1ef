/*
 * Counts what happens to source records by kind and keeps the first names for each. Names come
 * afterwards, so NameRecord must run before the next record's events are counted.
 */
#include "toolkit/RecordTally.h"

#include <algorithm>

namespace zv {

void RecordTally::Record(const std::string& kind) {
  Entry& entry = entries_[kind];
  ++entry.count;
  bool keepsRecords = entry.firstRecords.size() < kRecordsKept;
  // A kind recorded twice for one record waits once, taking one place while its count rises by
  // two.
  if (keepsRecords && std::find(unnamed_.begin(), unnamed_.end(), kind) == unnamed_.end()) unnamed_.push_back(kind);
}

void RecordTally::NameRecord(const std::string& record) {
  for (const std::string& kind : unnamed_) entries_[kind].firstRecords.push_back(record);
  unnamed_.clear();
}

int RecordTally::Count(const std::string& kind) const {
  auto found = entries_.find(kind);
  return found == entries_.end() ? 0 : found->second.count;
}

std::map<std::string, int> RecordTally::Counts() const {
  std::map<std::string, int> counts;
  for (const auto& [kind, entry] : entries_) counts[kind] = entry.count;
  return counts;
}

}  // namespace zv
