#pragma once

#include <string>
#include <utility>

namespace zv {

// The 2.3 picture folder and the 3.0 file folder as the user gives them at this moment: the
// window's boxes stay editable during the run, so each picture asks anew.
class PictureFolders {
 public:
  virtual ~PictureFolders() = default;
  virtual std::string From() const = 0;  // the 2.3 "pic" folder
  virtual std::string To() const = 0;    // the 3.0 "file" folder
};

// Folders that stay as given for the whole run, as the terminal names them.
class FixedPictureFolders final : public PictureFolders {
 public:
  FixedPictureFolders() = default;
  FixedPictureFolders(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
  std::string From() const override { return from_; }
  std::string To() const override { return to_; }

 private:
  std::string from_;
  std::string to_;
};

}  // namespace zv
