#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "access/AccessConnection.h"
#include "upgrade/StandardOpener.h"

// Once told to hold, holds a run at the start of its report, after its last task, until the
// test lets it go: the report's balance is what reads the 2.3 file row by row. Let go after
// a minute at the latest, so that a test gone wrong ends on its assertions instead of waiting.
class ReportGate {
 public:
  void Hold() {
    std::lock_guard lock(mutex_);
    reached_ = open_ = false;
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    reached_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, std::chrono::minutes(1), [this] { return open_; });
  }
  bool Reached() const {
    std::lock_guard lock(mutex_);
    return reached_;
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = true;
};

// The real databases, the 2.3 file read through `gate`.
class GatedOpener : public zv::StandardOpener {
 public:
  explicit GatedOpener(ReportGate& gate) : gate_(gate) {}

  std::unique_ptr<zv::Connection> OpenSource(const std::string& file, const std::string& password) override {
    return std::make_unique<GatedSource>(file, password, gate_);
  }

 private:
  class GatedSource : public zv::AccessConnection {
   public:
    GatedSource(const std::string& file, const std::string& password, ReportGate& gate)
        : AccessConnection(file, password), gate_(gate) {}
    void ForEachRow(const std::string& sql, const std::function<void(const zv::Row&)>& take) override {
      gate_.Wait();
      AccessConnection::ForEachRow(sql, take);
    }

   private:
    ReportGate& gate_;
  };

  ReportGate& gate_;
};
