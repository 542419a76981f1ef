#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeStepFrame.h"
#include "JetWriter.h"
#include "TempDir.h"
#include "TestTarget.h"
#include "mdbgen/Schema23.h"
#include "access/AccessConnection.h"
#include "targets/EmbeddedTarget.h"
#include "toolkit/FieldModes.h"
#include "toolkit/UpgradeContext.h"

// A 2.3 file holding every table, empty but for the rows a test adds, and a fresh embedded
// 3.0 target; a test runs task routines from one to the other, through the Jet reader and SQLite
// (directly or through ODBC, see TestTarget.h).
class StepTest : public ::testing::Test {
 public:
  using Cells = std::map<std::string, zv::Value>;
  using Table = std::vector<std::vector<std::string>>;
  using Routine = void (*)(zv::UpgradeContext&);

 protected:
  // `held`: the target is held as a run holds it, and with it its lookups.
  explicit StepTest(bool held = true) {
    source_.tables = zv::mdbgen::Schema23Tables();
    source_.password = "pelmur";
    zv::CreateEmbeddedTarget(dir_.File("zv30.db"), false);
    target_ = OpenTestTarget(dir_.File("zv30.db"));
    if (held) target_->HoldForRun();
  }

  // Adds a row by column names; the other columns stay NULL.
  void Add(const char* table, const Cells& cells) {
    zv::mdbgen::JetTable& jet = zv::mdbgen::FindTable(source_, table);
    zv::Row row(jet.columns.size());
    for (std::size_t i = 0; i < jet.columns.size(); ++i) {
      if (auto found = cells.find(jet.columns[i].name); found != cells.end()) row[i] = found->second;
    }
    jet.rows.push_back(std::move(row));
  }

  // A goods record whose number texts convert; `more` sets or overrides columns.
  void AddGoods(const char* goodsNo, Cells more = {}) {
    Cells cells{{"GoodsNO", std::string(goodsNo)}, {"Price_aver", std::string("1")}, {"Stock", std::string("0")},
                {"Price_cost", std::string("1")},  {"nDedute", std::string("0")}};
    for (auto& [column, value] : more) cells[column] = value;
    Add("kx_Goods", cells);
  }

  // Writes the 2.3 file and runs the routines in order on one context.
  void Run(std::initializer_list<Routine> routines) {
    zv::mdbgen::WriteJet4(source_, dir_.File("db23.mdb"));
    access_ = std::make_unique<zv::AccessConnection>(dir_.File("db23.mdb"), "pelmur");
    context_ = std::make_unique<zv::UpgradeContext>(*access_, *target_, frame_);
    context_->skipRecordsThatFail = trial_;
    for (Routine routine : routines) routine(*context_);
  }

  // The rows of a select on the target, each cell in its text form.
  Table Rows(const std::string& sql, const std::vector<zv::Value>& params = {}) {
    Table rows;
    for (const zv::Row& row : target_->Select(sql, params).rows) {
      rows.emplace_back();
      for (const zv::Value& cell : row) rows.back().push_back(zv::modes::ReadString(cell));
    }
    return rows;
  }

  // A check's run: records that fail are listed and passed over.
  bool trial_ = false;
  TempDir dir_;
  zv::mdbgen::JetDatabase source_;
  std::unique_ptr<zv::Connection> target_;
  FakeStepFrame frame_;
  std::unique_ptr<zv::AccessConnection> access_;
  std::unique_ptr<zv::UpgradeContext> context_;
};
