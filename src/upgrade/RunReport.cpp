#include "upgrade/RunReport.h"

namespace zv {
namespace {

void AddLine(std::string& report, const std::string& line) { report += (report.empty() ? "" : "\n") + line; }

}  // namespace

std::string DescribeLeftovers(UpgradeContext& run) {
  std::string report;
  for (const std::string& notice : run.notices) AddLine(report, notice);
  const auto& cuts = run.target.TextCuts().Entries();
  if (!cuts.empty()) AddLine(report, "以下文本超出3.0的列宽，已截断保存：");
  for (const auto& [column, cut] : cuts) {
    AddLine(report, "  " + column + "：" + std::to_string(cut.count) + " 条" +
                        (cut.firstRecord.empty() ? "" : "，第一条是 " + cut.firstRecord));
  }
  if (!run.unresolvedLookups.empty()) AddLine(report, "以下引用在3.0中找不到，已写入 0：");
  for (const auto& [lookup, rows] : run.unresolvedLookups) {
    AddLine(report, "  " + lookup + "：" + std::to_string(rows) + " 条");
  }
  return report;
}

}  // namespace zv
