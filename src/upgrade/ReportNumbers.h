#pragma once

#include <cstdint>
#include <string>

#include "toolkit/Money.h"

namespace zv {

// Money as the report writes it, exact and easy to read: thousands separated, two decimals
// when the ten-thousandths are zero ("12,196,131.10"), four otherwise ("1,234.5678").
std::string MoneyText(Money money);

// A quantity as the report writes it: thousands separated, decimals only when it has them
// ("1,093", "2.5").
std::string QuantityText(Money quantity);

// A count of records or rows, thousands separated ("599,265").
std::string CountText(std::int64_t count);

}  // namespace zv
