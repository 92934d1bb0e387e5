#pragma once
// The error-funnel and report-log lines written while one lives, the report
// log written even when the logs are silenced.

#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "tests/support/recording_frame_functions.h"

namespace vorn::test {

class ReportLines {
 public:
  std::vector<std::string> Errors() const { return recorder_.Texts(Slot::ErrF); }
  std::vector<std::string> Lines() const { return recorder_.Texts(Slot::LstF); }
  std::vector<std::string> Messages() const { return recorder_.Texts(Slot::ErrorMessage); }
  std::vector<std::string> Warnings() const { return recorder_.Texts(Slot::Warning); }

  // Whether any line of the list holds the text.
  static bool Has(const std::vector<std::string>& list, const std::string& text) {
    for (const std::string& line : list) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

 private:
  RecordingFrameFunctions recorder_;
  ReportLinesWhileSilenced unsilenced_;
};

}  // namespace vorn::test
