#pragma once
// Landscapes made for one test, forgotten as the engine's worlds after it,
// with the report log open while it runs.

#include <gtest/gtest.h>

#include <vector>

#include "core/diagnostics.h"
#include "landscape/landscape.h"
#include "models/shape_bank.h"
#include "src/base_world/base_world.h"

namespace vorn::test {

class LandscapeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    silenced_ = LogsSilenced();
    SetLogsSilenced(false);
  }
  void TearDown() override {
    for (LandscapeHandle& landscape : landscapes_) zrn::ForgetWorld(landscape.get());
    // The objects give their models back to the bank, whose cache of
    // released models is then emptied.
    landscapes_.clear();
    GShapeBank().ClearCaches();
    SetLogsSilenced(silenced_);
  }

  Landscape& NewLandscape() {
    landscapes_.push_back(CreateLandscape(nullptr, nullptr));
    return *landscapes_.back();
  }

 private:
  bool silenced_ = true;
  std::vector<LandscapeHandle> landscapes_;
};

}  // namespace vorn::test
