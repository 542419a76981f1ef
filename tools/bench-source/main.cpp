// bench-source FILE.mdb [PASSWORD]
// bench-source --synthetic SCALE [OUT.mdb]
// Reads every table of an Access file through zv::AccessConnection and through mdb-export,
// and prints the time and rows per second of each; also times the per-order goods selects.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "JetWriter.h"
#include "mdbgen/Synthetic23.h"
#include "access/AccessConnection.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never runs backwards, so a change of the system time during a long read can't
// distort a figure.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// One line of the report, filled in two passes: ReadThroughConnection sets rows and ours,
// ReadThroughMdbExport sets exported. Both rates are computed from the one row count.
struct TableTiming {
  std::string name;
  std::size_t rows = 0;
  double ours = 0;
  double exported = 0;
};

// The text between single quotes for the shell, with each quote closed, escaped and reopened.
std::string ShellQuote(const std::string& text) {
  // For example, it's becomes 'it'\''s'.
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

void ReadThroughConnection(zv::AccessConnection& source, std::vector<TableTiming>& tables) {
  for (TableTiming& table : tables) {
    Clock::time_point start = Clock::now();
    // The whole result set is held in memory and destroyed at the end of this statement, so the
    // time taken below includes freeing it.
    table.rows = source.Select("select * from [" + table.name + "]").rows.size();
    table.ours = SecondsSince(start);
  }
}

void ReadThroughMdbExport(const std::string& path, std::vector<TableTiming>& tables) {
  for (TableTiming& table : tables) {
    // The output is thrown away, so writing it to a terminal or disk isn't measured. Starting the
    // shell and the tool is, once per table, which weighs most on small tables.
    std::string command = "mdb-export " + ShellQuote(path) + " " + ShellQuote(table.name) + " >/dev/null";
    Clock::time_point start = Clock::now();
    int status = std::system(command.c_str());
    table.exported = SecondsSince(start);
    // A failure is reported and the loop goes on, so the table keeps the time of the failed call.
    // The status is the raw wait status: on Linux, exit code 1 shows as 256.
    if (status != 0) std::cerr << "mdb-export failed for " << table.name << " (status " << status << ")\n";
  }
}

bool HasTable(const std::vector<TableTiming>& tables, const std::string& name) {
  for (const TableTiming& table : tables) {
    if (table.name == name) return true;
  }
  return false;
}

// One goods select per order, the way the upgrade reads an order's lines.
void TimeGoodsPerOrder(zv::AccessConnection& source) {
  // The order IDs are read before the clock starts, so the figures cover the goods selects alone.
  // ID is the one column selected, hence order[0] below.
  zv::ResultSet orders = source.Select("select ID from kx_Trade");
  std::size_t lines = 0;
  Clock::time_point start = Clock::now();
  for (const zv::Row& order : orders.rows) {
    lines += source.Select("select * from kx_TradeGoods where TradeID=?", {order[0]}).rows.size();
  }
  double seconds = SecondsSince(start);
  std::printf("goods per order: %zu selects, %zu lines, %.3f s, %.0f selects/s, %.0f lines/s\n\n",
              orders.rows.size(), lines, seconds, orders.rows.size() / seconds, lines / seconds);
}

// Zero seconds gives a rate of 0 instead of a division by zero; 500 rows in 0.25 s give 2000.
double PerSecond(std::size_t rows, double seconds) { return seconds > 0 ? rows / seconds : 0; }

void PrintLine(const std::string& name, std::size_t rows, double ours, double exported) {
  std::printf("%-24s %10zu %9.3f %12.0f %9.3f %12.0f\n", name.c_str(), rows, ours, PerSecond(rows, ours),
              exported, PerSecond(rows, exported));
}

// The totals are passed in, not summed from the lines: the one for our reader also covers opening
// the file and listing its tables, so it can exceed the sum of its column.
void PrintTable(const std::vector<TableTiming>& tables, double oursTotal, double exportTotal) {
  std::printf("%-24s %10s %9s %12s %9s %12s\n", "table", "rows", "ours s", "ours rows/s", "export s",
              "export rows/s");
  std::size_t rows = 0;
  for (const TableTiming& table : tables) {
    PrintLine(table.name, table.rows, table.ours, table.exported);
    rows += table.rows;
  }
  PrintLine("total", rows, oursTotal, exportTotal);
}

void PrintPeakMemory() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Linux reports ru_maxrss in KiB, hence the division by 1024. RUSAGE_SELF leaves out the
  // mdb-export processes, but a synthetic file built earlier in this process counts towards the
  // peak.
  std::printf("\npeak memory of this process: %.1f MiB\n", usage.ru_maxrss / 1024.0);
}

void Run(const std::string& path, const std::string& password) {
  Clock::time_point start = Clock::now();
  zv::AccessConnection source(path, password);
  std::vector<TableTiming> tables;
  for (const std::string& name : source.TableNames()) tables.push_back({name});
  ReadThroughConnection(source, tables);
  double oursTotal = SecondsSince(start);
  // Runs after oursTotal is taken and before the clock is restarted, so the extra selects count in
  // neither total.
  if (HasTable(tables, "kx_Trade")) TimeGoodsPerOrder(source);
  start = Clock::now();
  ReadThroughMdbExport(path, tables);
  double exportTotal = SecondsSince(start);
  PrintTable(tables, oursTotal, exportTotal);
  PrintPeakMemory();
}

std::string MakeSyntheticFile(int scale, const std::string& path) {
  Clock::time_point start = Clock::now();
  zv::mdbgen::WriteJet4(zv::mdbgen::MakeSynthetic23(scale), path);
  std::printf("wrote %s (%d orders) in %.3f s\n", path.c_str(), scale, SecondsSince(start));
  return path;
}

int Usage() {
  std::cerr << "usage: bench-source FILE.mdb [PASSWORD]\n"
               "       bench-source --synthetic SCALE [OUT.mdb]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // Three arguments are the most the synthetic form takes; the file form has its own limit of two
  // below. Usage returns 2, which keeps a wrong call apart from a failed run, which returns 1.
  if (args.empty() || args.size() > 3) return Usage();
  try {
    if (args[0] == "--synthetic") {
      if (args.size() < 2) return Usage();
      // stoi throws on text that doesn't start with a number, and the handler below turns that
      // into exit code 1.
      int scale = std::stoi(args[1]);
      // The scale goes into the default name as typed: --synthetic 500 writes
      // /tmp/bench-source-500.mdb.
      std::string out = args.size() > 2 ? args[2] : "/tmp/bench-source-" + args[1] + ".mdb";
      Run(MakeSyntheticFile(scale, out), "pelmur");
    } else {
      if (args.size() > 2) return Usage();
      Run(args[0], args.size() > 1 ? args[1] : "");
    }
  } catch (const std::exception& e) {
    std::cerr << "bench-source: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
