/*
 * Stands in for the display a step reports to and keeps the statuses, progress and message pumps
 * in public fields.
 */
#pragma once

#include <string>
#include <vector>

#include "toolkit/StepFrame.h"

// Records what a step shows, for tests to check.
class FakeStepFrame : public zv::StepFrame {
 public:
  void ShowStatus(std::string_view text) override { statuses.emplace_back(text); }
  void SetProgress(int pos, int max) override {
    position = pos;
    maximum = max;
  }
  // Stops at maximum, so surplus steps do not show in position.
  void StepProgress() override {
    if (position < maximum) ++position;
  }
  void ProcessMessages() override { ++messagePumps; }

  std::vector<std::string> statuses;
  int position = 0;
  int maximum = 0;
  int messagePumps = 0;
};
