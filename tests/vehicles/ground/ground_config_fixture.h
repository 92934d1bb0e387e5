#pragma once
// A class of configuration text for the ground vehicles' readers, with the
// report lines they write.

#include <gtest/gtest.h>

#include <list>
#include <string>

#include "config/param_file.h"
#include "core/diagnostics.h"
#include "tests/entities/entity_fixtures.h"
#include "tests/support/recording_frame_functions.h"

namespace ground_test {

class GroundConfigTest : public testing::Test {
 protected:
  GroundConfigTest() : silenced_(LogsSilenced()) { SetLogsSilenced(false); }
  ~GroundConfigTest() override { SetLogsSilenced(silenced_); }

  // The class "Test" with the given members, in a file of its own.
  ParamEntryPtr TestClass(const std::string& members) {
    ParamFile& file = files_.emplace_back();
    entities_test::ParseConfig(file, "class Test {" + members + "};");
    return file.FindEntry("Test");
  }
  ParamEntryPtr Member(const std::string& members, const char* name) {
    return TestClass(members)->FindEntry(name);
  }

  int ReportCount(const std::string& fragment) const {
    int count = 0;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) {
      if (text.find(fragment) != std::string::npos) ++count;
    }
    return count;
  }
  // Whether any funnel received a line with the fragment.
  bool AnyReport(const std::string& fragment) const {
    for (const vorn::test::RecordedCall& call : recorder_.Calls()) {
      if (call.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  std::string Reports() const {
    std::string all;
    for (const std::string& text : recorder_.Texts(vorn::test::Slot::LstF)) all += text + "\n";
    return all;
  }

  bool silenced_;
  vorn::test::RecordingFrameFunctions recorder_;
  std::list<ParamFile> files_;
};

}  // namespace ground_test
