#pragma once

#include <mutex>
#include <string>
#include <utility>

#include "toolkit/PictureFolders.h"

namespace zv {

// Picture folders that one thread sets (the window, as its boxes change) while another reads
// them (the run, for every picture).
class SharedPictureFolders final : public PictureFolders {
 public:
  void Set(std::string from, std::string to) {
    std::lock_guard lock(mutex_);
    from_ = std::move(from);
    to_ = std::move(to);
  }
  std::string From() const override {
    std::lock_guard lock(mutex_);
    return from_;
  }
  std::string To() const override {
    std::lock_guard lock(mutex_);
    return to_;
  }

 private:
  mutable std::mutex mutex_;
  std::string from_;
  std::string to_;
};

}  // namespace zv
