#include "steps/StepKit.h"

#include <gtest/gtest.h>

using namespace zv;

namespace {

template <class T>
constexpr bool HeldAccepts = requires(T value) { Held(std::string(), static_cast<T>(value)); };

}  // namespace

// A held value is read when the row is written, so the mapping keeps a reference: an
// lvalue of the held kinds is taken, a temporary that would dangle is refused at compile time.
TEST(StepKit, HeldTakesNamedValuesOnlyNotTemporaries) {
  static_assert(HeldAccepts<int&> && HeldAccepts<Money&> && HeldAccepts<bool&> && HeldAccepts<std::string&>);
  static_assert(HeldAccepts<const int&>);
  static_assert(!HeldAccepts<int> && !HeldAccepts<Money> && !HeldAccepts<bool> && !HeldAccepts<std::string>);
  static_assert(!HeldAccepts<short&> && !HeldAccepts<std::int64_t&> && !HeldAccepts<const char*>);
  int held = 1;
  EXPECT_EQ(Held("RecNO", held).write, Mode::Integer);
}
