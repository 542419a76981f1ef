#include <string>

#include "steps/StepKit.h"
#include "steps/Steps.h"

// Task 11: office notes. Both times travel as text, so a note without one keeps it NULL.
namespace zv {

void UpgradeOfficeNotes(UpgradeContext& context) {
  const Mapping mapping{
      From("Summary", "title"),
      From("Body", "content"),
      Fixed("Editer", std::string("2.3个人版升级")),
      From("WarningTime", "warningDateTime"),
      From("RegTime", "Time"),
  };
  Query source(context.source), target(context.target);
  ForEachRecord(context, source, "升级：kx_Notes", "select * from kx_Notes", [&] {
    ShowRecordDone(context);
    AppendRow(target, "G_OA_Notes", mapping, source);
  });
}

}  // namespace zv
