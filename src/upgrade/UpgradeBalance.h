#pragma once

#include <string>
#include <vector>

#include "toolkit/UpgradeContext.h"

namespace zv {

// The proof of a run, in report lines: for each business object the 2.3 rows read against
// the 3.0 rows written, every difference named by the rule that makes it; then the money
// and quantity totals that must come across unchanged, summed on both sides to the
// ten-thousandth. Counts both databases once when made; a part that cannot be computed
// names why in its lines instead of ending the report.
class UpgradeBalance {
 public:
  explicit UpgradeBalance(const UpgradeContext& run);
  ~UpgradeBalance();
  UpgradeBalance(const UpgradeBalance&) = delete;
  UpgradeBalance& operator=(const UpgradeBalance&) = delete;

  // The sentence an owner can repeat: "订单 20 条、…、出库单 5 张已全部升级；未升级的记录及原因见第二节：…".
  // `complete`: every task ended done; otherwise it tells what was written before the end.
  // `balanceSection`: where the balance lines stand in the report ("第二节").
  std::string Summary(bool complete, const std::string& balanceSection) const;
  // The records the rules leave out of 3.0, by object ("原始订单 7 条、原始订单货品 2 条");
  // empty when none are.
  std::string LeftOut() const;
  std::vector<std::string> FlowLines() const;
  std::vector<std::string> TotalLines() const;

  struct Flow;  // one business object's rows, known only to the balance

 private:
  const UpgradeContext& run_;
  std::vector<Flow> flows_;
  std::string uncounted_;  // why the flows could not be counted; empty when they were
};

}  // namespace zv
