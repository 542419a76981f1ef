#pragma once

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "toolkit/Connection.h"
#include "toolkit/FileStamp.h"
#include "toolkit/PictureFolders.h"
#include "toolkit/RecordTally.h"
#include "toolkit/StepFrame.h"

namespace zv {

// What a step works on: the 2.3 source, the 3.0 target, the frame it reports to, the
// picture folders, and the default warehouse id once it is known. Owned by the front end
// for one run.
struct UpgradeContext {
  UpgradeContext(Connection& source, Connection& target, StepFrame& frame)
      : source(source), target(target), frame(frame) {}

  Connection& source;
  Connection& target;
  StepFrame& frame;
  int cachedWarehouseId = 0;
  // Lookups that found nothing, by "table.keyField": the rows given 0 and their records.
  RecordTally unresolvedLookups;
  // The same by name: "table.keyField" and the name not found, split by kMissingNameSeparator.
  RecordTally missingNames;
  static constexpr char kMissingNameSeparator = '\t';
  // Where picture files are copied from and to; none: no file is copied.
  const PictureFolders* pictureFolders = nullptr;
  // What the run left behind and the user should know of, one sentence each.
  std::vector<std::string> notices;
  // A trial run goes past a record whose value cannot be converted, which would stop the
  // real run, and lists it here instead.
  bool skipRecordsThatFail = false;
  std::vector<std::string> failedRecords;
  // The records of the table being read from the one in hand on, and the ids taken ahead
  // for them by "table.field" (see AllocateSysId).
  int recordsAhead = 1;
  std::map<std::string, std::deque<int>> idsAhead;
  // The 2.3 file as the run began: one changed since cannot be balanced against.
  FileStamp sourceAtStart;
};

}  // namespace zv
