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
  const char* words = status.starts_with(kReading) ? OwnerWordsFor(status.substr(kReading.size())) : nullptr;
  if (!words || maximum <= 0) return std::string(status);
  return std::string(status) + "（" + words + " " + CountText(position) + " / " + CountText(maximum) + "）";
}

std::string ElapsedText(std::chrono::seconds elapsed) {
  auto twoDigits = [](long long n) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%02lld", n);
    return std::string(digits);
  };
  long long seconds = elapsed.count();
  if (seconds < 60) return "已用时 " + std::to_string(seconds) + "秒";
  std::string minutes = twoDigits(seconds / 60 % 60) + "分" + twoDigits(seconds % 60) + "秒";
  if (seconds < 3600) return "已用时 " + std::to_string(seconds / 60) + "分" + twoDigits(seconds % 60) + "秒";
  return "已用时 " + std::to_string(seconds / 3600) + "小时" + minutes;
}

}  // namespace zv
