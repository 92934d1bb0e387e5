#pragma once
// When the run loop of a script machine should stop at the next statement
// start: never (a synchronous evaluation), or once a time budget is used up
// (a scheduled script's slice).

#include <cstdint>

class IEvalInterrupt {
 public:
  virtual ~IEvalInterrupt() = default;
  virtual bool Check() = 0;
};

class EvalDoNotInterrupt final : public IEvalInterrupt {
 public:
  bool Check() override { return false; }
};

// Fires once the performance counter has advanced by the budget since the
// interrupt was made.
class EvalTimeInterrupt final : public IEvalInterrupt {
 public:
  explicit EvalTimeInterrupt(float budgetSeconds);
  bool Check() override;

 private:
  float budget_;
  int64_t start_;
};
