#include "steps/Steps.h"

// Routines whose tables this version does not upgrade yet: their tasks finish at once.
namespace zv {

void UpgradeStockIn(UpgradeContext&) {}
void UpgradeStockOut(UpgradeContext&) {}
void UpgradeMailTemplates(UpgradeContext&) {}
void UpgradeOfficeNotes(UpgradeContext&) {}
void UpgradePictures(UpgradeContext&) {}

}  // namespace zv
