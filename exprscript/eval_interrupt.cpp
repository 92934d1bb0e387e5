/*
 * Measures elapsed time from the interrupt's construction with the performance counter and reports
 * when the budget is reached.
 */
#include "exprscript/eval_interrupt.h"

#include "core/clock.h"

EvalTimeInterrupt::EvalTimeInterrupt(float budgetSeconds)
    : budget_(budgetSeconds), start_(ReadPerformanceCounter()) {}

bool EvalTimeInterrupt::Check() {
  const int64_t frequency = PerformanceFrequency();
  // Without a usable frequency no time can be computed, so the budget counts as spent.
  if (frequency <= 0) return true;
  const double elapsed =
      static_cast<double>(ReadPerformanceCounter() - start_) / static_cast<double>(frequency);
  return elapsed >= budget_;
}
