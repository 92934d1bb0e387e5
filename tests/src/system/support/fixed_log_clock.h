#pragma once
// A log clock that always answers 06.05.2024 07:08:09.012.

#include "src/system/log_file.h"

namespace zrn::test {

class FixedLogClock final : public LogClock {
 public:
  static constexpr DateTime kNow{2024, 5, 6, 7, 8, 9, 12};
  DateTime LocalNow() const override { return kNow; }
};

}  // namespace zrn::test
