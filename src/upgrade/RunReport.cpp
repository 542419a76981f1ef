#include "upgrade/RunReport.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <optional>

#include "platform/HomeFolder.h"
#include "platform/SafeFolder.h"
#include "toolkit/Error.h"
#include "toolkit/FieldModes.h"
#include "toolkit/FileStamp.h"
#include "toolkit/Overload.h"
#include "toolkit/SqlText.h"
#include "toolkit/Utf8Path.h"
#include "steps/SourceReads.h"
#include "upgrade/ReportNumbers.h"
#include "upgrade/TargetAddress.h"
#include "upgrade/TargetReset.h"
#include "upgrade/UpgradeBalance.h"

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
void AddTally(std::string& report, const std::string& heading, const RecordTally& tally) {
  if (tally.Empty()) return;
  AddLine(report, heading);
  for (const auto& [kind, entry] : tally.Entries()) {
    AddLine(report, "  " + kind + "：" + CountText(entry.count) + " 条" + Examples(entry));
  }
}

// What a 3.0 name column holds, in the shop's words.
std::string WhatItNames(const std::string& kind) {
  static const std::map<std::string, std::string> words = {
      {"G_Cfg_CustomerClass.ClassName", "客户类别"},  {"G_Cfg_LogisticList.Name", "物流公司"},
      {"G_Cfg_MemberGrade.Name", "会员等级"},         {"G_Cfg_ProviderList.ProviderName", "供应商"},
      {"G_Cfg_RecordFlag.FlagName", "标记"},          {"G_Cfg_ShelfList.ShelfName", "货架"},
      {"G_Cfg_ShopList.ShopName", "店铺"},            {"G_Cfg_StaffList.Name", "业务员"},
      {"G_Customer_CustomerList.NickName", "客户"},   {"G_Goods_GoodsList.GoodsNO", "货品编号"},
      {"G_Goods_GoodsClass.ClassName", "货品分类"},   {"G_Trade_TradeList.TradeNO", "订单号"},
  };
  auto found = words.find(kind);
  return found == words.end() ? "名称" : found->second;
}

constexpr int kNamesShownPerColumn = 20;

// The names 3.0 lacks, said as the shop would, the column in brackets for the technician;
// past the first names of a column, one line sums up the rest.
void AddLostReferences(std::string& report, const RecordTally& names) {
  if (names.Empty()) return;
  AddLine(report, "以下名称在3.0中找不到，引用它们的记录已写入 0：");
  std::string column;
  int shown = 0, restNames = 0, restRecords = 0;
  auto sumUpRest = [&] {
    if (restNames == 0) return;
    AddLine(report, "  另有 " + std::to_string(restNames) + " 个" + WhatItNames(column) + "在3.0中没有（共 " +
                        CountText(restRecords) + " 条）[" + column + "]");
  };
  for (const auto& [kind, entry] : names.Entries()) {
    std::size_t split = kind.find(UpgradeContext::kMissingNameSeparator);
    if (kind.compare(0, split, column) != 0) {
      sumUpRest();
      column = kind.substr(0, split);
      shown = restNames = restRecords = 0;
    }
    if (shown++ < kNamesShownPerColumn) {
      AddLine(report, "  3.0中没有这个" + WhatItNames(column) + "：" + kind.substr(split + 1) + "（" +
                          CountText(entry.count) + " 条" + Examples(entry) + "）[" + column + "]");
    } else {
      ++restNames;
      restRecords += entry.count;
    }
  }
  sumUpRest();
}

}  // namespace

std::string DescribeLeftovers(const UpgradeContext& run) {
  std::string report;
  if (!run.failedRecords.empty()) {
    AddLine(report, "以下 " + CountText(static_cast<std::int64_t>(run.failedRecords.size())) + " 个值无法转换，正式升级会在第一个处停止：");
  }
  for (const std::string& failure : run.failedRecords) AddLine(report, "  " + failure);
  for (const std::string& notice : run.notices) AddLine(report, notice);
  AddTally(report, "以下文本超出3.0的列宽，已截断保存：", run.target.TextCuts());
  AddTally(report,
           "以下文本含有3.0数据库代码页（" + std::to_string(run.target.CodePage()) +
               "）无法保存的字符，写入后这些字符会变成“?”（要保留它们，请先在2.3中把这些字符改成别的文字）：",
           run.target.LostCharacters());
  AddLostReferences(report, run.missingNames);
  return report;
}

namespace {

using Lines = std::vector<std::string>;

std::string LocalTime(const char* format) {
  std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, format, std::localtime(&now));
  return text;
}

// The 3.0 database as the report names it, a trial run's and a server's login included.
std::string TargetDescribed(const UpgradeSettings& settings) {
  if (settings.trial) return "检查用的临时数据库（检查后已删除）";
  return std::visit(Overload{[](const EmbeddedAddress& embedded) { return "内嵌数据库 " + embedded.path; },
                             [](const SqlServerAddress& server) {
                               return "SQL Server " + server.server + "，数据库 " + server.database + "，登录名 " + server.login;
                             },
                             [](const OdbcAddress& odbc) { return "ODBC " + MaskedSecrets(odbc.connectionString); }},
                    TargetOf(settings));
}

}  // namespace

std::string ErrorPlace(const RunRecorder& recorder) {
  const RunRecorder::Task* task = recorder.CurrentTask();
  if (!task) return "";
  std::string place = "出错的任务：" + task->caption;
  if (recorder.Status().empty()) return place;
  if (task == &recorder.Tasks().front()) {
    // The reset steps its bar after each table, up to a maximum one above its count.
    return place + "，" + recorder.Status() + "（共 " + std::to_string(kResetTables.size()) + " 个表，第 " +
           std::to_string(recorder.Position() + 1) + " 个）";
  }
  // The bar steps as a record starts, so its position is the record in hand.
  return place + "，" + recorder.Status() + "（共 " + CountText(recorder.Maximum()) + " 条，第 " +
         CountText(std::max(recorder.Position(), 1)) + " 条附近）";
}

namespace {

// The sections the summary and the result line point to.
constexpr const char* kBalanceSection = "二";
constexpr const char* kNoticesSection = "四";

// Where an error ended the run: the task, the table and the record, and what to do next.
Lines WhereItStopped(const RunFacts& facts) {
  Lines lines{facts.settings.trial ? "结果：检查未通过：检查出错，未能完成。" : "结果：升级出错，未完成。",
              "错误：" + facts.error};
  if (std::string place = ErrorPlace(facts.recorder); !place.empty()) lines.push_back(place);
  lines.push_back(NextStep(facts.settings, facts.recorder, facts.fault));
  return lines;
}

// The 2.3 file as it stands now, when it is no longer the file the run read; empty otherwise.
std::string SourceChange(const RunFacts& facts) {
  if (!facts.run) return "";
  FileStamp now = FileStamp::Of(facts.settings.sourceFile);
  if (now == facts.run->sourceAtStart) return "";
  return "注意：2.3数据文件在升级过程中被改动或替换（开始时 " + facts.run->sourceAtStart.Describe() + "；结束时 " +
         now.Describe() + "），下面不与改动后的文件对照。下一步：升级时请不要打开、修改或覆盖2.3数据文件，"
         "关掉使用它的程序后重新升级。";
}

bool EveryTaskDone(const RunFacts& facts) {
  const auto& tasks = facts.recorder.Tasks();
  return facts.error.empty() && !tasks.empty() &&
         std::all_of(tasks.begin(), tasks.end(), [](const RunRecorder::Task& task) { return task.status == "完毕"; });
}

// How a run ended; a check that was not stopped says whether the real upgrade would go through, and if not, how
// many values would stop it.
std::string Verdict(const RunFacts& facts) {
  const auto& tasks = facts.recorder.Tasks();
  bool stopped = std::any_of(tasks.begin(), tasks.end(), [](const RunRecorder::Task& task) { return task.status == "已停止"; });
  if (!facts.settings.trial || stopped) return facts.recorder.Ending();
  std::size_t problems = facts.run ? facts.run->failedRecords.size() : 0;
  if (problems == 0) return facts.recorder.Ending() + "检查通过：正式升级可以一次完成。";
  return facts.recorder.Ending() + "检查未通过：有 " + CountText(static_cast<std::int64_t>(problems)) +
         " 个问题，正式升级会在第一个处停止；请先在2.3中改正（见第" + kNoticesSection + "节）。";
}

// `summary`: what the owner reads first; empty for a run that never began its tasks.
Lines Heading(const RunFacts& facts, const std::string& now, const std::string& summary,
              const std::string& sourceChange) {
  Lines lines{facts.settings.trial ? "数据升级检查报告" : "数据升级报告"};
  if (!summary.empty()) lines.push_back(std::string("概要：") + (facts.settings.trial ? "检查时" : "") + summary);
  lines.insert(lines.end(), {"时间：" + now, "2.3数据文件：" + facts.settings.sourceFile,
                             "3.0数据库：" + TargetDescribed(facts.settings)});
  if (!facts.error.empty()) {
    Lines where = WhereItStopped(facts);
    lines.insert(lines.end(), where.begin(), where.end());
  } else {
    lines.push_back("结果：" + Verdict(facts));
  }
  if (!sourceChange.empty()) lines.push_back(sourceChange);
  return lines;
}

void AddSection(Lines& report, const std::string& title, const Lines& lines) {
  report.push_back("");
  report.push_back(title);
  report.insert(report.end(), lines.begin(), lines.end());
}

Lines TaskLines(const RunRecorder& recorder) {
  Lines lines;
  int number = 0;
  for (const RunRecorder::Task& task : recorder.Tasks()) {
    lines.push_back("  " + std::to_string(++number) + ". " + task.caption + "：" + task.status +
                    (task.elapsed.empty() ? "" : "，" + task.elapsed));
  }
  return lines;
}

// Every 2.3 table the tasks read, with the records it holds, as its definition counts them
// and the start checks found them: the counts the balance reads too.
Lines TablesRead(const UpgradeContext& run) {
  Lines lines;
  for (const SourceTableReads& reads : kSourceReads) {
    std::string rows;
    try {
      std::int64_t stored = run.source.Table(reads.table).storedRows;
      rows = stored < 0 ? "无法统计" : CountText(stored);
    } catch (const std::exception& e) {
      rows = std::string("无法统计：") + e.what();
    }
    lines.push_back("  " + std::string(reads.words) + "（" + reads.table + "）：" + rows);
  }
  return lines;
}

Lines Indented(const std::string& text) {
  Lines lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back("  " + text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// One try at a place: the name with the time, and the next number while that name is taken.
std::filesystem::path WriteIn(const std::filesystem::path& folder, const std::string& stem, std::string_view bytes) {
  std::error_code error;
  SafeFolder place(Utf8FromPath(folder), error);
  for (int copy = 1; copy < 100 && !error; ++copy) {
    std::string name = stem + (copy > 1 ? "-" + std::to_string(copy) : "") + ".txt";
    place.CreateNewFile(name, bytes, error);
    if (!error) return folder / PathFromUtf8(name);
    if (error == std::errc::file_exists) error.clear();
  }
  return {};
}

}  // namespace

Lines RowsWritten(Connection& target) {
  Lines lines;
  for (std::string_view table : kResetTables) {
    ResultSet count = target.Select("select count(*) from " + QuoteIdentifier(table));
    if (auto rows = modes::ReadInteger(count.rows.at(0).at(0)); rows > 0) {
      lines.push_back("  " + std::string(table) + "：" + CountText(rows));
    }
  }
  return lines;
}

namespace {

// What needs the owner's attention, a sentence a line, each saying where the report tells
// more; empty when nothing does.
std::string Attention(const RunFacts& facts, const UpgradeBalance* balance) {
  std::string text;
  const UpgradeContext& run = *facts.run;
  auto notes = [](const RecordTally& tally) {
    std::int64_t records = 0;
    for (const auto& [kind, entry] : tally.Entries()) records += entry.count;
    return records;
  };
  std::string notices = std::string("（见升级报告第") + kNoticesSection + "节）";
  if (!run.missingNames.Empty()) {
    AddLine(text, "● " + CountText(static_cast<std::int64_t>(run.missingNames.Entries().size())) +
                      " 个名称在3.0中找不到，引用它们的 " + CountText(notes(run.missingNames)) + " 处写入了 0" + notices);
  }
  if (!run.target.TextCuts().Empty()) {
    AddLine(text, "● " + CountText(notes(run.target.TextCuts())) + " 处文本超出3.0的列宽，已截断保存" + notices);
  }
  if (!run.target.LostCharacters().Empty()) {
    AddLine(text, "● " + CountText(notes(run.target.LostCharacters())) +
                      " 处文本含有3.0数据库代码页无法保存的字符，这些字符写成了“?”" + notices);
  }
  for (const std::string& notice : run.notices) AddLine(text, "● " + notice);
  if (facts.settings.picturesFrom.empty() && facts.settings.picturesTo.empty()) {
    AddLine(text, "● 没有给出图片文件夹，图片文件没有复制");
  }
  if (std::string leftOut = balance ? balance->LeftOut() : ""; !leftOut.empty()) {
    AddLine(text, "● 按升级规则没有升级的记录：" + leftOut + "（原因见升级报告第" + kBalanceSection + "节）");
  }
  return text.empty() ? text : "需要留意：\n" + text;
}

}  // namespace

std::string ReportText(const RunFacts& facts, const std::string& now, std::string* attention) {
  std::string sourceChange = SourceChange(facts);
  // A 2.3 file changed during the run is not compared with what it holds now.
  std::optional<UpgradeBalance> balance;
  if (facts.run && sourceChange.empty()) balance.emplace(*facts.run);
  std::string summary = balance ? balance->Summary(EveryTaskDone(facts), std::string("第") + kBalanceSection + "节") : "";
  if (attention && facts.run && EveryTaskDone(facts)) *attention = Attention(facts, balance ? &*balance : nullptr);
  Lines report = Heading(facts, now, summary, sourceChange);
  AddSection(report, "一、任务", TaskLines(facts.recorder));
  if (facts.run) {
    Lines notCompared{"  未对照：2.3数据文件在升级过程中被改动（见开头）。"};
    AddSection(report, std::string(kBalanceSection) + "、2.3与3.0的对照（读取的记录、写入的行和两者的差别）",
               balance ? balance->FlowLines() : notCompared);
    AddSection(report, "三、应原样升级的金额和数量的合计（精确到万分之一）", balance ? balance->TotalLines() : notCompared);
    std::string leftovers = DescribeLeftovers(*facts.run);
    AddSection(report, std::string(kNoticesSection) + "、需要留意的情况",
               leftovers.empty() ? Lines{"  无"} : Indented(leftovers));
    AddSection(report, "五、读取的2.3表和记录数", TablesRead(*facts.run));
    try {
      AddSection(report, "六、写入的3.0表和行数", RowsWritten(facts.run->target));
    } catch (const std::exception& e) {
      AddSection(report, "六、写入的3.0表和行数", {std::string("  无法统计：") + e.what()});
    }
  }
  std::string text;
  for (const std::string& line : report) text += line + "\n";
  return text;
}

std::filesystem::path WriteNewReportFile(const std::vector<std::filesystem::path>& folders, const std::string& stem,
                                         std::string_view bytes) {
  for (const std::filesystem::path& folder : folders) {
    if (folder.empty()) continue;
    if (std::filesystem::path path = WriteIn(folder, stem, bytes); !path.empty()) return path;
  }
  return {};
}

std::filesystem::path SaveReport(const RunFacts& facts, std::string* attention) {
  std::string text = ReportText(facts, LocalTime("%Y-%m-%d %H:%M:%S"), attention);
  std::string bytes = "\xEF\xBB\xBF";  // so that Notepad reads it as UTF-8
  for (char c : text) bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string stem = std::string(facts.settings.trial ? "升级检查报告-" : "升级报告-") + LocalTime("%Y%m%d-%H%M%S");
  std::filesystem::path beside = PathFromUtf8(facts.settings.sourceFile).parent_path();
  if (beside.empty() && !facts.settings.sourceFile.empty()) beside = ".";  // a file named without its folder
  std::filesystem::path path = WriteNewReportFile({beside, HomeFolder()}, stem, bytes);
  if (path.empty()) throw Error("2.3文件所在的文件夹和用户主目录都无法写入");
  return path;
}

std::string ReportPathLine(const RunFacts& facts, std::string* attention) {
  try {
    return "升级报告已保存：" + Utf8FromPath(SaveReport(facts, attention));
  } catch (const std::exception& e) {
    return std::string("升级报告未能保存：") + e.what();
  }
}

}  // namespace zv
