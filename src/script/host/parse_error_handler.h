#pragma once
// The compile error sink of the engine: one "file(line): error: message"
// line per error on the script channel, with the file's real path, and no
// more than 141 errors per compile.

#include <cstdint>

#include "src/system/cparser.h"

namespace zrn {

class EParseErrorHandler final : public CParseErrorHandler {
 public:
  static constexpr int32_t kMaxReported = 141;

  void OnError(int kind, const char* file, int line, const char* message) override;
  int32_t Reported() const { return reported_; }

 private:
  int32_t reported_ = 0;
};

}  // namespace zrn
