#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "upgrade/RunSession.h"

namespace zv {

// As the standard error box has it: a message whose last character sorts after "." ends
// with a full stop.
std::string WithFullStop(std::string message);

// The error box after an error ended a run: the error, the task it ended, what to do next
// and where the report is.
std::string FailureBoxText(const RunOutcome& outcome);

// The end message of a check that tried every task: "检查完毕！", its verdict and where the
// report is.
std::string CheckEndText(const RunOutcome& outcome);

// What the window says beside its login box of logging in with a Windows account, as the
// SQL Server drivers of this system allow it: an empty login with Microsoft's, the login
// "PC\\user" with that account's password with FreeTDS.
std::string WindowsLoginHint();

// The status line as the owner reads it: the task's own status ("升级：kx_Trade") and, when
// it names a 2.3 table the tasks read and the table's records are counted, what is read in
// the owner's words with how many are done ("升级：kx_Trade（订单 120,000 / 200,000）").
std::string StatusWithCount(std::string_view status, int position, int maximum);

// The time a run has taken so far, for beside the task list: "已用时 1分05秒".
std::string ElapsedText(std::chrono::seconds elapsed);

// Heads the run's last box when the question whether to stop still stood open at the end.
inline constexpr const char* kNoStopNeeded = "升级已经结束，无需停止。";

// The windows' question after NewerSourceCopySituation: 是 takes the newer copy.
inline constexpr const char* kWhichSourceCopy =
    "\n\n要升级较新的副本吗？\n是：升级兼容性文件中较新的副本；否：仍升级所选的文件。";

}  // namespace zv
