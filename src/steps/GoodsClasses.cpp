/*
 * Finds goods classes by query, with 0 standing for none found. A class path has its separators
 * counted first and is then walked from the top, the id found at one level serving as the father
 * in the next lookup. A path that is too deep or fails at some level is recorded once, as a whole.
 */
#include "steps/GoodsClasses.h"

#include <string>
#include <utility>

#include "toolkit/Lookups.h"
#include "toolkit/TextLimits.h"

namespace zv {
namespace {

constexpr std::string_view kPathSeparator = ">>";
constexpr int kRightPartLength = 1000;  // characters kept after a separator
constexpr int kDeepestPathLevel = 2;

// The text before the first separator, and at most 1000 characters after it.
std::pair<std::string, std::string> SplitAtSeparator(std::string_view text) {
  std::size_t at = text.find(kPathSeparator);
  // Copies, not views: the caller assigns the second piece to the very string `text` looks into.
  return {std::string(text.substr(0, at)),
          CutToLength(text.substr(at + kPathSeparator.size()), kRightPartLength)};
}

int LookupClass(Connection& target, int level, int fatherId, const std::string& name) {
  // A top-level class is matched by level and name alone; `fatherId` is not used.
  if (level == 0) {
    return FirstMatchingId(target, "G_Goods_GoodsClass", "ClassID",
                           {{"ClassLevel", std::int64_t{0}}, {"ClassName", name}});
  }
  return FirstMatchingId(
      target, "G_Goods_GoodsClass", "ClassID",
      {{"ClassLevel", std::int64_t{level}}, {"FatherID", std::int64_t{fatherId}}, {"ClassName", name}});
}

int ResolveNames(Connection& target, std::string_view path, int separators) {
  if (separators == 0) return LookupClass(target, 0, 0, std::string(path));
  int classId = 0;
  std::string rest(path);
  // "A>>B>>C" has two separators: level 0 looks up A, level 1 B under A, and level 2 takes the
  // remaining C whole.
  for (int level = 0; level <= separators; ++level) {
    std::string name = rest;
    if (level < separators) std::tie(name, rest) = SplitAtSeparator(rest);
    classId = LookupClass(target, level, classId, name);
    if (classId == 0) return 0;
  }
  return classId;
}

}  // namespace

int LookupParentClassId(Connection& target, std::int64_t level, std::string_view fatherCode) {
  if (level < 1) return 0;
  return FirstMatchingId(target, "G_Goods_GoodsClass", "ClassID",
                         {{"ClassLevel", level - 1}, {"ClassID2", std::string(fatherCode)}});
}

// ">>>>" counts 2 and ">>>" counts 1. `separator` must not be empty, as the search moves on by its
// length.
int CountSeparators(std::string_view text, std::string_view separator) {
  int count = 0;
  for (std::size_t at = text.find(separator); at != std::string_view::npos;
       at = text.find(separator, at + separator.size())) {
    ++count;
  }
  return count;
}

int ResolveClassPath(UpgradeContext& context, std::string_view path) {
  if (path.empty()) return 0;
  int separators = CountSeparators(path, kPathSeparator);
  // Four or more names are turned down without a query, yet still recorded below.
  int classId = separators > kDeepestPathLevel ? 0 : ResolveNames(context.target, path, separators);
  if (classId == 0) RecordMissingName(context, "G_Goods_GoodsClass.ClassName", path);
  return classId;
}

}  // namespace zv
