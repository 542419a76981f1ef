/*
 * For a build without the Access reader: reports it absent and refuses to open sources.
 */
#include "toolkit/Error.h"
#include "upgrade/StandardOpener.h"

namespace zv {

bool AccessReaderBuilt() { return false; }

std::unique_ptr<Connection> StandardOpener::OpenSource(const std::string&, const std::string&) {
  throw Error(kNoAccessReader);
}

}  // namespace zv
