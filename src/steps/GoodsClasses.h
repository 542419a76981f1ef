#pragma once

#include <string_view>

#include "toolkit/Connection.h"
#include "toolkit/UpgradeContext.h"

// How the goods task finds 3.0 goods classes: parents by their 2.3 code while the tree is
// built, and the class a 2.3 goods record names by its path of up to three class names.
namespace zv {

// The ClassID of the class one level up whose 2.3 code is `fatherCode`; 0 for a top-level
// class (without asking) or when there is none.
int LookupParentClassId(Connection& target, std::int64_t level, std::string_view fatherCode);

// Non-overlapping occurrences of `separator` in `text`, counted from the left.
int CountSeparators(std::string_view text, std::string_view separator);

// The class a path such as "服装>>女装>>裙子" names, top-level name first; 0 for an empty
// path, three or more separators, or a name not found under its parent. A non-empty path
// that finds nothing is counted among the context's unresolved lookups.
int ResolveClassPath(UpgradeContext& context, std::string_view path);

}  // namespace zv
