// libFuzzer target: the whole 2.3 source path, AccessConnection over the spawned reader
// program, on a damaged or hostile .mdb. The upgrade's side must give an Error, never a
// crash; the reader may die (libmdb trusts its input and crashes on some damaged files,
// which is why it runs apart), but a sanitizer report from the reader stops the fuzzer.
//
// The reader inherits this environment: its AddressSanitizer leaves crashing signals to
// their default action (a libmdb crash ends the reader quietly by a signal, as it does
// for a user) and does not report interceptors called from libmdb; any other report, and
// any UndefinedBehaviorSanitizer finding, ends it with a failing exit code and a report
// in its log, which comes back in ReaderCrashed.
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "FuzzInput.h"
#include "access/AccessConnection.h"

namespace {

// Reads every table whole, then once more through an indexed select and an ordered one.
void ReadEverything(const std::string& path) {
  zv::AccessConnection source(path, "pelmur");
  for (const std::string& table : source.TableNames()) {
    zv::ResultSet all = source.Select("select * from [" + table + "]");
    if (all.columns.empty()) continue;
    const std::string first = "[" + all.columns.front().name + "]";
    source.Select("select * from [" + table + "] where " + first + "='x' order by " + first + " desc");
  }
}

bool IsSanitizerReport(const std::string& log) {
  return log.find("Sanitizer") != std::string::npos || log.find("runtime error:") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("ASAN_OPTIONS",
         "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:detect_leaks=0:"
         "suppressions=" ZV_FUZZ_SUPPRESSIONS,
         1);
  setenv("UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1", 1);
  zv::AccessFile::idleTimeoutMs = 2000;  // a reader stuck on one input should not stall the run
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ReadEverything(WriteInputFile(data, size));
  } catch (const zv::ReaderCrashed& e) {
    if (IsSanitizerReport(e.log)) {
      std::fprintf(stderr, "The reader reported:\n%s\n", e.log.c_str());
      std::abort();
    }
  } catch (const std::exception&) {
  }
  return 0;
}
