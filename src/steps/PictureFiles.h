#pragma once

#include <string>
#include <string_view>

// Copying one picture file named by 2.3 data from the 2.3 picture folder into the 3.0 one.
namespace zv {

// Copies the file `name` of the 2.3 folder to the same place under the 3.0 folder, creating
// missing subfolders there, and returns why it could not, in Chinese; empty when it did.
// The name comes from the 2.3 file: "\" and "/" both separate its parts, and a name that
// is empty, absolute, has a drive or a ".." part is refused, so nothing outside the two
// folders is read or written; nor is anything reached through a symbolic link, and only a
// regular file is read. The copy goes to a new file beside its place and is renamed over
// it, so a failed copy leaves the file there as it was.
std::string CopyPictureFile(const std::string& fromFolder, const std::string& toFolder, std::string_view name);

}  // namespace zv
