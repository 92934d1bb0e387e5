#pragma once
// What a preprocessor test run gives: whether it succeeded, the error it
// reports and the text it wrote.

#include <string>

#include "banks/preprocessor/preproc.h"

namespace vorn::test {

struct PreprocessOutcome {
  bool ok;
  PreprocError error;
  std::string output;
};

}  // namespace vorn::test
