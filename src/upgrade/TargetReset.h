#pragma once

#include <array>
#include <string_view>

#include "toolkit/UpgradeContext.h"

namespace zv {

// The 3.0 tables emptied before anything is written, in the order they are emptied.
// G_Cfg_RecordFlag, G_Cfg_DefineField and G_Cfg_Sys are not among them: they keep their rows.
extern const std::array<std::string_view, 159> kResetTables;

// Empties one 3.0 table with a delete of all its rows.
void ClearTable(UpgradeContext& context, std::string_view table);
// Empties every table of the reset list, the bar advancing once per table.
void ClearTables(UpgradeContext& context);

}  // namespace zv
