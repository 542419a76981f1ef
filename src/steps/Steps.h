#pragma once

#include "toolkit/UpgradeContext.h"

// The migration routines, one per task of the run, each in a file of its own.
namespace zv {

void UpgradeBaseData(UpgradeContext& context);
void UpgradeGoods(UpgradeContext& context);
void UpgradeCustomers(UpgradeContext& context);
void UpgradeOrders(UpgradeContext& context);
void UpgradeOriginalOrders(UpgradeContext& context);
void UpgradeStockIn(UpgradeContext& context);
void UpgradeStockOut(UpgradeContext& context);
void UpgradeMailTemplates(UpgradeContext& context);
void UpgradeOfficeNotes(UpgradeContext& context);
void UpgradePictures(UpgradeContext& context);

}  // namespace zv
