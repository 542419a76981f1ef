// libFuzzer target: the whole 2.3 source path, AccessConnection over the Jet reader, on a
// damaged or hostile .mdb. It must give an Error, never a crash, a hang or a sanitizer
// report.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    ReadEverything(WriteInputFile(data, size));
  } catch (const std::exception&) {
  }
  return 0;
}
