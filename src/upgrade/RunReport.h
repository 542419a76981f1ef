#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/UpgradeContext.h"
#include "upgrade/RunAdvice.h"
#include "upgrade/RunRecorder.h"
#include "upgrade/UpgradeSettings.h"

namespace zv {

// What the user should know of a finished run beyond its rows: the values a trial run went
// past, the notices, the texts cut to fit their columns or holding characters the 3.0 code
// page lacks, and the lookups that found nothing, one line each, in Chinese.
// Empty when there is nothing to tell.
std::string DescribeLeftovers(const UpgradeContext& run);

// "  table：rows" for every reset 3.0 table that holds rows.
std::vector<std::string> RowsWritten(Connection& target);

// Where an error ended a run, as "出错的任务：升级货品信息，升级：kx_Goods（共 13 条，第 3 条附近）";
// empty before the first task.
std::string ErrorPlace(const RunRecorder& recorder);

// A run as its report tells it.
struct RunFacts {
  const UpgradeSettings& settings;
  const RunRecorder& recorder;
  const UpgradeContext* run;  // null when the run ended before its tasks began
  std::string error;    // the error that ended the run; empty when it ended as planned
  FaultSide fault = FaultSide::Unknown;  // where that error lies
};

// The report of a run: how it ended (and where, when an error ended it), its tasks, the
// 2.3-vs-3.0 balance, the totals, what the user should know and every table's rows.
// `now`: "2026-12-15 09:30:00". `attention`, when given, receives what needs the owner's
// attention after a run that did every task, for the end message: "需要留意：" and a line for each kind of thing the report
// tells of (names 3.0 lacks, texts cut or with characters lost, the notices, pictures not
// copied, records the rules left out); empty when there is none.
std::string ReportText(const RunFacts& facts, const std::string& now, std::string* attention = nullptr);

// Writes `bytes` as a new file `stem.txt` in the first of `folders` that takes it, never
// through a link: a name taken (a file, a folder, a link, another run's report of the same
// instant) gets the next number, `stem-2.txt` and on. The file gets its name only when
// whole, so a full disk leaves none. Returns its path; empty when no folder takes it.
std::filesystem::path WriteNewReportFile(const std::vector<std::filesystem::path>& folders, const std::string& stem,
                                         std::string_view bytes);

// Writes the report beside the 2.3 file, or in the home folder when that folder is not
// writable, as UTF-8 with a byte order mark and CRLF line ends, named with the local date
// and time; returns its path. Throws Error when neither place takes it.
std::filesystem::path SaveReport(const RunFacts& facts, std::string* attention = nullptr);

// The line that tells where the report is, or why there is none.
std::string ReportPathLine(const RunFacts& facts, std::string* attention = nullptr);

}  // namespace zv
