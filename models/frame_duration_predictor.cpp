/*
 * Keeps a ledger of seconds per category: Reset deals out the frame's time, Spend and GiveBack
 * change what is left, and Available reads it. Scopes form a chain through the predictor's
 * currentScope_, each remembering the one it replaced, so they must close in the reverse order of
 * opening. Only a scope with none around it charges its time, which keeps nested work from being
 * counted twice.
 */
#include "models/frame_duration_predictor.h"

#include <algorithm>

#include "core/clock.h"

namespace {

// Each category's weight in its own part and in its share of the pool.
constexpr std::array<float, FrameDurationPredictor::kCategoryCount> kOwnWeight = {0.25f, 0.25f, 0.4f, 0.3f,
                                                                                   0.1f,  0.1f,  0.4f};
constexpr std::array<float, FrameDurationPredictor::kCategoryCount> kPoolWeight = {0.8f, 0.7f, 0.9f, 0.9f,
                                                                                    0.8f, 0.25f, 0.9f};
constexpr float kOwnPart = 0.4f;
constexpr float kPoolPart = 0.6f;

int64_t ProgramMilliseconds() { return static_cast<int64_t>(GetPerformanceTime(1000.0)); }
int64_t ProgramTicksPerSecond() { return PerformanceFrequency(); }

}  // namespace

FrameBudgetClock ProgramFrameBudgetClock() {
  return {ProgramMilliseconds, GetPerformanceTicks, ProgramTicksPerSecond};
}

FrameDurationPredictor::FrameDurationPredictor(FrameBudgetClock clock) : clock_(clock) { Reset(0.0f); }

void FrameDurationPredictor::Reset(float frameTime) {
  spent_.fill(0.0f);
  for (int i = 0; i < kCategoryCount; ++i) {
    remaining_[i] = kOwnPart * frameTime * kOwnWeight[i];
    poolShare_[i] = kPoolPart * frameTime * kPoolWeight[i];
  }
  pool_ = kPoolPart * frameTime;
  resetTime_ = static_cast<int32_t>(clock_.milliseconds());
}

float FrameDurationPredictor::Available(int category) const {
  if (!IsCategory(category)) return 0.0f;
  // A share is a cap and not a reservation, since all categories draw on one pool. After
  // Reset(0.01), category 0 has min(0.0048, 0.006) + 0.001 = 0.0058.
  return std::min(poolShare_[category], pool_) + remaining_[category];
}

void FrameDurationPredictor::Spend(int category, float seconds) {
  if (!IsCategory(category)) return;
  spent_[category] += seconds;
  if (seconds < remaining_[category]) {
    remaining_[category] -= seconds;
    return;
  }
  // With 0.001 of its own left, a charge of 0.003 takes 0.002 from both the pool and the share.
  // Both stop at 0; spent_ still holds the full time.
  const float excess = seconds - remaining_[category];
  remaining_[category] = 0.0f;
  pool_ = std::max(pool_ - excess, 0.0f);
  poolShare_[category] = std::max(poolShare_[category] - excess, 0.0f);
}

void FrameDurationPredictor::GiveBack(int category, float keep) {
  if (!IsCategory(category)) return;
  if (keep < remaining_[category]) {
    const float returned = remaining_[category] - keep;
    pool_ += returned;
    for (int j = 0; j < kCategoryCount; ++j) poolShare_[j] += returned * kPoolWeight[category];
  }
  remaining_[category] = keep;
}

float FrameDurationPredictor::Elapsed() const {
  // The difference in 32 bits, as the stamp is kept.
  const auto since = static_cast<int32_t>(static_cast<uint32_t>(clock_.milliseconds()) -
                                          static_cast<uint32_t>(resetTime_));
  // The unsigned subtraction stays right when the 32-bit stamp wraps, for spans below 2^31 ms,
  // about 24 days.
  return static_cast<float>(since) * 0.001f;
}

float FrameDurationPredictor::SpentTotal() const {
  float total = 0.0f;
  for (const float seconds : spent_) total += seconds;
  return total;
}

FrameDurationPredictor& GetFrameDurationPredictor() {
  static FrameDurationPredictor predictor;
  return predictor;
}

void FrameBudgetScope::Open(FrameDurationPredictor& budget, int category) {
  // A scope that is still open first charges its earlier time and leaves the chain, so it never
  // becomes its own previous_.
  Close();
  budget_ = &budget;
  // A scope that charges nothing still joins the chain, so scopes opened inside it charge nothing
  // either.
  category_ = category >= 0 && category <= kChargeNothing ? category : kChargeNothing;
  previous_ = budget.currentScope_;
  budget.currentScope_ = this;
  startTicks_ = budget.clock_.ticks();
}

void FrameBudgetScope::Close() {
  if (category_ == kNeverOpened || budget_ == nullptr) return;
  FrameDurationPredictor& budget = *budget_;
  budget.currentScope_ = previous_;
  if (category_ < FrameDurationPredictor::kCategoryCount && previous_ == nullptr) {
    const int64_t frequency = budget.clock_.ticksPerSecond();
    if (frequency > 0) {
      const double seconds = static_cast<double>(budget.clock_.ticks() - startTicks_) / static_cast<double>(frequency);
      budget.Spend(category_, static_cast<float>(seconds));
    }
  }
  // Back to the unopened state, so the destructor does nothing after an explicit Close.
  category_ = kNeverOpened;
  budget_ = nullptr;
  previous_ = nullptr;
}
