#include "steps/Steps.h"

// Routines whose tables this version does not upgrade yet: their tasks finish at once.
namespace zv {

void UpgradeCustomers(UpgradeContext&) {}
void UpgradeOrders(UpgradeContext&) {}
void UpgradeOriginalOrders(UpgradeContext&) {}

}  // namespace zv
