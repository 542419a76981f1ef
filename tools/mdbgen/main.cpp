/*
 * Parses the command line into Options, builds the chosen database in memory, applies a password
 * choice over the one it came with, writes it and prints a summary. Parsing ends before anything
 * is built, so a usage error leaves no output and exits with 2; a failure while building or
 * writing exits with 1.
 */
#include <algorithm>
#include <charconv>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mdbgen/JetWriter.h"
#include "mdbgen/Sample23.h"
#include "mdbgen/Synthetic23.h"
#include "platform/ProgramArguments.h"

// mdbgen writes a 2.3 database file: the small hand-made sample or a large generated one.
namespace {

using zv::mdbgen::JetDatabase;

constexpr const char* kUsage =
    "usage: mdbgen --sample OUT.mdb [--password P | --no-password]\n"
    "       mdbgen --synthetic SCALE OUT.mdb [--password P | --no-password]\n"
    "SCALE is the number of orders. The database password is \"pelmur\" unless given.\n";

struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// passwordGiven tells a missing password option from --no-password, since both leave password
// without a value.
struct Options {
  int orders = 0;  // 0: the sample
  std::string path;
  bool passwordGiven = false;
  std::optional<std::string> password;
};

// The whole text must be digits of a positive int: "12x" stops before the end, and a number too
// large sets error.
int ParseOrders(const std::string& text) {
  int orders = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), orders);
  if (error != std::errc() || end != text.data() + text.size() || orders <= 0) {
    throw UsageError("SCALE must be a positive number of orders: " + text);
  }
  return orders;
}

// Takes the arguments from index `at` on. The size checks let one option stand there and nothing
// after it, so --password without a value is rejected too.
void ParsePassword(const std::vector<std::string>& args, std::size_t at, Options& options) {
  if (at == args.size()) return;
  if (args[at] == "--no-password" && at + 1 == args.size()) {
    options.passwordGiven = true;
  } else if (args[at] == "--password" && at + 2 == args.size()) {
    options.passwordGiven = true;
    options.password = args[at + 1];
  } else {
    throw UsageError("unexpected argument: " + args[at]);
  }
}

Options Parse(const std::vector<std::string>& args) {
  Options options;
  std::size_t next = 0;
  if (args.size() >= 2 && args[0] == "--sample") {
    options.path = args[1];
    next = 2;
  } else if (args.size() >= 3 && args[0] == "--synthetic") {
    options.orders = ParseOrders(args[1]);
    options.path = args[2];
    next = 3;
  } else {
    throw UsageError("say --sample OUT.mdb or --synthetic SCALE OUT.mdb");
  }
  ParsePassword(args, next, options);
  return options;
}

void Report(const JetDatabase& db, const std::string& path) {
  std::cout << "wrote " << path << ": " << db.tables.size() << " tables, "
            << (db.password ? "password \"" + *db.password + "\"" : "no password") << "\n";
  std::size_t width = 0;
  for (const auto& table : db.tables) width = std::max(width, table.name.size());
  // Pads names so the row counts line up two spaces after the longest: with width 8, a name of 5
  // gets 5 spaces.
  for (const auto& table : db.tables) {
    std::cout << "  " << table.name << std::string(width - table.name.size() + 2, ' ') << table.rows.size() << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = Parse(zv::platform::ProgramArguments(argc, argv));
  } catch (const UsageError& e) {
    std::cerr << "mdbgen: " << e.what() << "\n" << kUsage;
    return 2;
  }
  try {
    JetDatabase db = options.orders > 0 ? zv::mdbgen::MakeSynthetic23(options.orders) : zv::mdbgen::MakeSample23();
    // With --no-password this assigns an empty optional, which clears the password the database
    // was built with.
    if (options.passwordGiven) db.password = options.password;
    zv::mdbgen::WriteJet4(db, options.path);
    // Reached only when WriteJet4 has not thrown, so "wrote" is not printed for a failed write.
    Report(db, options.path);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
