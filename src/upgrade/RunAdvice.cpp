/*
 * Turns the error that ended a run into advice for the user. FaultSideOf sorts the exception by
 * its dynamic type, and NextStep combines that side with the recorder's task list: first the
 * remedy, then what the run left in 3.0, then the warning that a new run empties the business data
 * again. A check gets one short line instead.
 */
#include "upgrade/RunAdvice.h"

#include "toolkit/Error.h"

namespace zv {
namespace {

// The first two tasks write no rows of their own.
constexpr int kFirstWritingTask = 2;

std::string DoneTasks(const RunRecorder& recorder) {
  std::string done;
  const auto& tasks = recorder.Tasks();
  // A run that fails in its third task has no finished task from this row on, so the text is empty
  // and WhatWasKept says that nothing has been brought across yet.
  for (std::size_t row = kFirstWritingTask; row < tasks.size(); ++row) {
    if (tasks[row].status == "完毕") done += (done.empty() ? "" : "、") + tasks[row].caption;
  }
  return done;
}

// What of the run is in 3.0 now.
std::string WhatWasKept(const RunRecorder& recorder, FaultSide side) {
  const RunRecorder::Task* failing = recorder.CurrentTask();
  // No task was ever marked as running, so the emptying had not begun.
  if (!failing) return "3.0数据库没有改动。";
  // CurrentTask points into the vector that Tasks returns, so equal addresses mean the first task,
  // the emptying itself.
  if (failing == &recorder.Tasks().front()) return "“清空数据表”没有做完：3.0数据库中出错之前的表已清空，其余的表未动。";
  std::string done = DoneTasks(recorder);
  std::string kept = done.empty() ? "3.0的业务数据表已清空，还没有任务升级完"
                                  : "已完成的任务（" + done + "）的数据已保留在3.0数据库中";
  if (side == FaultSide::Source23Value) {
    return kept + "；“" + failing->caption + "”只升级了出错记录之前的记录。";
  }
  return kept + "；“" + failing->caption + "”没有升级完，它出错前写入的记录不一定都在3.0数据库中（出错时尚未提交的已撤销）。";
}

std::string WhatToDo(FaultSide side) {
  switch (side) {
    case FaultSide::Source23Value:
      return "错误在2.3的数据中：请在2.3中改正上面所说的这条记录（在窗口中点“检查”，或在命令行运行 zvupgrade check，可一次列出所有这样的值），再重新升级。";
    case FaultSide::Target30:
      return "错误在3.0数据库一方，不在2.3的数据中，2.3无需改动：请按上面的说明处理3.0数据库"
             "（腾出磁盘空间、关闭正在使用它的程序、检查它的权限，或换一个完整的3.0数据库），再重新升级。";
    case FaultSide::Unknown: break;
  }
  return "请按上面的错误排除所说的问题，再重新升级。";
}

}  // namespace

FaultSide FaultSideOf(const std::exception& error) {
  if (dynamic_cast<const SourceValueError*>(&error) || dynamic_cast<const FieldError*>(&error)) {
    return FaultSide::Source23Value;
  }
  if (dynamic_cast<const TargetError*>(&error)) return FaultSide::Target30;
  return FaultSide::Unknown;
}

std::string NextStep(const UpgradeSettings& settings, const RunRecorder& recorder, FaultSide side) {
  if (settings.trial) {
    return side == FaultSide::Target30 ? "下一步：检查用的临时数据库出错：请检查临时文件夹所在的磁盘（空间、权限）后再检查。"
                                       : "下一步：请按错误改正后再检查。";
  }
  return "下一步：" + WhatToDo(side) + WhatWasKept(recorder, side) +
         "重新升级会先清空3.0的业务数据，需要确认（命令行加 --replace-existing）。";
}

}  // namespace zv
