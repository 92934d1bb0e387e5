#pragma once
// A configuration parsed from text, a type bank reading it and a recorder
// of the report lines, for the type tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_class.h"
#include "config/param_file.h"
#include "core/diagnostics.h"
#include "entities/entity_type_links.h"
#include "entities/vehicle_type_bank.h"
#include "tests/support/recording_frame_functions.h"
#include "tests/support/shape_caches_cleared.h"

namespace entities_test {

inline void ParseConfig(ParamFile& file, const std::string& text) {
  auto memory = std::make_unique<QIStrStream>(text.data(), static_cast<int32_t>(text.size()));
  QIPreprocessedStream in(std::move(memory));
  ASSERT_EQ(file.ParseStream(in), LSOK) << text;
}

class BankTest : public testing::Test {
 protected:
  BankTest() : silenced_(LogsSilenced()) {
    SetLogsSilenced(false);
    ForgetAbsentReports();
  }
  ~BankTest() override { SetLogsSilenced(silenced_); }

  // The configuration the bank reads; call before the first New.
  void UseConfig(const std::string& text) {
    ParseConfig(config_, text);
    bank_.SetConfig(&config_);
  }
  bool Logged(const std::string& fragment) const {
    for (const vorn::test::Slot slot : {vorn::test::Slot::LstF, vorn::test::Slot::ErrF,
                                        vorn::test::Slot::ErrorMessageLevel}) {
      if (recorder_.Contains(slot, fragment)) return true;
    }
    return false;
  }

  // First, so that the models the bank's types held leave the caches last.
  vorn::test::ShapeCachesCleared cachesCleared_;
  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
  ParamFile config_;
  VehicleTypeBank bank_;
};

}  // namespace entities_test
