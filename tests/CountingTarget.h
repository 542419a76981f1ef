#pragma once

#include <memory>
#include <string>
#include <vector>

#include "toolkit/Connection.h"

// Passes everything on to the real target and counts what was asked of it: the lookups, and
// the statements asked for one by one (a select, a write, a procedure call). What the
// target sent beyond those it sent on its own: reading tables' columns, its held lookups.
class CountingTarget : public zv::Connection {
 public:
  explicit CountingTarget(std::unique_ptr<zv::Connection> target) : target_(std::move(target)) {}

  zv::ResultSet Select(const std::string& sql, const std::vector<zv::Value>& params = {}) override {
    ++asked_;
    return target_->Select(sql, params);
  }
  zv::WindowedResult SelectWindowed(const std::string& sql, const std::vector<zv::Value>& params = {}) override {
    ++asked_;
    return target_->SelectWindowed(sql, params);
  }
  void ForEachRow(const std::string& sql, const std::function<void(const zv::Row&)>& take) override {
    ++asked_;
    target_->ForEachRow(sql, take);
  }
  std::int64_t Execute(const std::string& sql, const std::vector<zv::Value>& params = {}) override {
    ++asked_;
    return target_->Execute(sql, params);
  }
  std::int64_t ExecuteRow(const std::string& sql, const zv::Row& row, const std::vector<char>& picked) override {
    ++asked_;
    return target_->ExecuteRow(sql, row, picked);
  }
  std::int64_t ExecuteUntimed(const std::string& sql) override {
    ++asked_;
    return target_->ExecuteUntimed(sql);
  }
  void ExecuteBatch(const std::vector<zv::BatchStatement>& statements) override {
    asked_ += statements.size();
    target_->ExecuteBatch(statements);
  }
  zv::ResultSet SelectFirstMatching(const std::string& table, const std::string& columns,
                                    const std::vector<zv::ColumnEquals>& conditions) override {
    ++lookups_;
    return target_->SelectFirstMatching(table, columns, conditions);
  }
  void CallProcedure(const std::string& name, std::vector<zv::ProcedureParam>& params) override {
    ++asked_;
    target_->CallProcedure(name, params);
  }
  const zv::TableInfo& Table(const std::string& name) override { return target_->Table(name); }
  void CommitWrites() override { target_->CommitWrites(); }
  void HoldForRun() override { target_->HoldForRun(); }
  bool NamesRecords() const override { return target_->NamesRecords(); }
  void RecordInHand(std::string name) override { target_->RecordInHand(std::move(name)); }
  std::uint64_t StatementsSent() const override { return target_->StatementsSent(); }

  std::uint64_t Lookups() const { return lookups_; }
  // The statements the target sent that were not asked for one by one.
  std::uint64_t SentOnItsOwn() const { return target_->StatementsSent() - asked_; }

 private:
  std::unique_ptr<zv::Connection> target_;
  std::uint64_t asked_ = 0;
  std::uint64_t lookups_ = 0;
};
