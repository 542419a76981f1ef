/*
 * Words the closing texts of a run or a check and the short lines shown while one goes on. The
 * closing texts join the ready-made pieces of a RunOutcome, with the report's path last; a check's
 * verdict depends only on whether outcome.problems is empty. Nothing is kept between calls.
 */
#include "upgrade/OutcomeTexts.h"

#include <cstdio>

#include "platform/SqlServerDrivers.h"
#include "steps/SourceReads.h"
#include "upgrade/ReportNumbers.h"

namespace zv {
namespace {

// What a check does not try: it writes into a temporary embedded database of its own.
constexpr const char* kCheckLeavesOut =
    "检查写入的是临时的内嵌数据库，没有连接3.0数据库：登录名和密码、SQL Server对各个值的检查要到正式升级时才试。";

}  // namespace

std::string WithFullStop(std::string message) {
  // Compared as unsigned, a UTF-8 byte above 0x7F counts as large even where char is signed, so a
  // message ending in a Chinese character gets the stop, while one ending in ")" or "." stays as
  // it is.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::string FailureBoxText(const RunOutcome& outcome) {
  return WithFullStop(outcome.error) + "\n" + outcome.errorPlace + "\n" + outcome.nextStep + "\n\n" +
         outcome.reportPathLine;
}

std::string CheckEndText(const RunOutcome& outcome) {
  std::string verdict = outcome.problems.empty()
                            ? "检查通过：正式升级可以一次完成。"
                            : "检查未通过：有 " + std::to_string(outcome.problems.size()) +
                                  " 个值会使正式升级停止（见详情）。请先在2.3中改正它们，再检查一次。";
  std::string text = "检查完毕！\n" + verdict + "\n" + kCheckLeavesOut + "\n\n";
  if (!outcome.attention.empty()) text += outcome.attention + "\n\n";
  return text + outcome.reportPathLine;
}

std::string WindowsLoginHint() {
  return platform::SqlServerDriverNames().front() == "FreeTDS" ? "Windows账户登录：用户名填“计算机名\\用户名”"
                                                                : "用户名留空：用当前的Windows账户登录";
}

std::string StatusWithCount(std::string_view status, int position, int maximum) {
  constexpr std::string_view kReading = "升级：";
  // For "升级：kx_Trade" the lookup gets "kx_Trade"; a status without the prefix, or a null answer,
  // comes back unchanged below.
  const char* words = status.starts_with(kReading) ? OwnerWordsFor(status.substr(kReading.size())) : nullptr;
  if (!words || maximum <= 0) return std::string(status);
  return std::string(status) + "（" + words + " " + CountText(position) + " / " + CountText(maximum) + "）";
}

std::string ElapsedText(std::chrono::seconds elapsed) {
  long long seconds = elapsed.count();
  char text[64];
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "已用时 %lld秒", seconds);
  } else if (seconds < 3600) {
    std::snprintf(text, sizeof text, "已用时 %lld分%02lld秒", seconds / 60, seconds % 60);
  } else {
    // 3725 seconds give 1小时02分05秒: 3725 / 3600 = 1, 62 % 60 = 2, 3725 % 60 = 5.
    std::snprintf(text, sizeof text, "已用时 %lld小时%02lld分%02lld秒", seconds / 3600, seconds / 60 % 60, seconds % 60);
  }
  return text;
}

}  // namespace zv
