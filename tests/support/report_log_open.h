#pragma once
// Lets the report log lines through for the life of the object, for tests
// that check what a failure writes there.

#include "core/diagnostics.h"

namespace vorn::test {

class ReportLogOpen {
 public:
  ReportLogOpen() : previous_(LogsSilenced()) { SetLogsSilenced(false); }
  ~ReportLogOpen() { SetLogsSilenced(previous_); }
  ReportLogOpen(const ReportLogOpen&) = delete;
  ReportLogOpen& operator=(const ReportLogOpen&) = delete;

 private:
  bool previous_;
};

}  // namespace vorn::test
