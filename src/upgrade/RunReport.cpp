#include "upgrade/RunReport.h"

namespace zv {
namespace {

void AddLine(std::string& report, const std::string& line) { report += (report.empty() ? "" : "\n") + line; }

// The first records of a kind, and whether there were more.
std::string Examples(const RecordTally::Entry& entry) {
  if (entry.firstRecords.empty()) return "";
  std::string records;
  for (const std::string& record : entry.firstRecords) records += (records.empty() ? "" : "、") + record;
  bool more = entry.count > static_cast<int>(entry.firstRecords.size());
  return "，如 " + records + (more ? " 等" : "");
}

// A heading, then a line per kind: how many records and the first of them.
void AddTally(std::string& report, const char* heading, const RecordTally& tally) {
  if (tally.Empty()) return;
  AddLine(report, heading);
  for (const auto& [kind, entry] : tally.Entries()) {
    AddLine(report, "  " + kind + "：" + std::to_string(entry.count) + " 条" + Examples(entry));
  }
}

}  // namespace

std::string DescribeLeftovers(UpgradeContext& run) {
  std::string report;
  if (!run.failedRecords.empty()) {
    AddLine(report, "以下 " + std::to_string(run.failedRecords.size()) + " 个值无法转换，正式升级会在第一个处停止：");
  }
  for (const std::string& failure : run.failedRecords) AddLine(report, "  " + failure);
  for (const std::string& notice : run.notices) AddLine(report, notice);
  AddTally(report, "以下文本超出3.0的列宽，已截断保存：", run.target.TextCuts());
  AddTally(report, "以下引用在3.0中找不到，已写入 0：", run.unresolvedLookups);
  return report;
}

}  // namespace zv
