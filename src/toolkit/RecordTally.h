#pragma once

#include <map>
#include <string>
#include <vector>

namespace zv {

// What befell source records, by kind (e.g. "G_Goods_GoodsList.BarCode" for texts cut to
// fit it): how often, and the first few records it befell. Recorded where it happens; the
// step loop, which knows the source record, names the records afterwards.
class RecordTally {
 public:
  static constexpr std::size_t kRecordsKept = 3;

  struct Entry {
    int count = 0;
    std::vector<std::string> firstRecords;
  };

  void Record(const std::string& kind);
  // Names the record of everything recorded since the last call, where a kind still keeps
  // records.
  void NameRecord(const std::string& record);
  bool HasUnnamed() const { return !unnamed_.empty(); }

  bool Empty() const { return entries_.empty(); }
  int Count(const std::string& kind) const;
  std::map<std::string, int> Counts() const;
  const std::map<std::string, Entry>& Entries() const { return entries_; }

 private:
  std::map<std::string, Entry> entries_;
  std::vector<std::string> unnamed_;
};

}  // namespace zv
