#pragma once
// The frame time budget of work that can wait (loading model levels and
// their buffers, loading landscape objects). At the start of every world
// frame the budget is reset with the time the frame is expected to leave
// for such work; each of seven categories owns a part of it and may take
// from a common pool up to its share. Code about to start optional work asks
// its category what is left and charges the time it took through a
// FrameBudgetScope. Main thread only.

#include <array>
#include <cstdint>

class FrameBudgetScope;

// The clocks the budget reads: a millisecond clock for the time since the
// reset and high-resolution ticks for scopes.
struct FrameBudgetClock {
  int64_t (*milliseconds)();
  int64_t (*ticks)();
  int64_t (*ticksPerSecond)();
};

// The program clock.
FrameBudgetClock ProgramFrameBudgetClock();

class FrameDurationPredictor {
 public:
  static constexpr int kCategoryCount = 7;
  // The model bank's preparation of levels, the landscape's objects, the
  // model bank's level loading and the landscape's map objects.
  static constexpr int kPrepareLevels = 0;
  static constexpr int kLandscapeObjects = 2;
  static constexpr int kLoadLevels = 3;
  static constexpr int kMapObjects = 6;

  explicit FrameDurationPredictor(FrameBudgetClock clock = ProgramFrameBudgetClock());
  FrameDurationPredictor(const FrameDurationPredictor&) = delete;
  FrameDurationPredictor& operator=(const FrameDurationPredictor&) = delete;

  // A new frame: 40% of frameTime split into the categories' own parts,
  // 60% into the pool.
  void Reset(float frameTime);
  // Seconds the category may still spend: its own part plus what it may
  // take of the pool.
  float Available(int category) const;
  // Charges the category: its own part first, then the pool and its share.
  void Spend(int category, float seconds);
  // Hands what the category has beyond keep back to the pool.
  void GiveBack(int category, float keep);
  // Seconds since the last reset.
  float Elapsed() const;
  // Seconds charged to the categories since the last reset.
  float SpentTotal() const;

  float Remaining(int category) const { return remaining_[category]; }
  float PoolShare(int category) const { return poolShare_[category]; }
  float Pool() const { return pool_; }
  float Spent(int category) const { return spent_[category]; }
  const FrameBudgetScope* CurrentScope() const { return currentScope_; }

 private:
  friend class FrameBudgetScope;

  static bool IsCategory(int category) { return category >= 0 && category < kCategoryCount; }

  FrameBudgetClock clock_;
  std::array<float, kCategoryCount> spent_{};
  std::array<float, kCategoryCount> remaining_{};
  float pool_ = 0.0f;
  std::array<float, kCategoryCount> poolShare_{};
  int32_t resetTime_ = 0;
  FrameBudgetScope* currentScope_ = nullptr;
};

// The one budget of the program.
FrameDurationPredictor& GetFrameDurationPredictor();

// Charges the time between its opening and its closing to a category of the
// budget, unless an enclosing scope is open (which charges it as a whole).
// Category 7 charges nothing; a scope made without a budget was never
// opened and closing it does nothing.
class FrameBudgetScope {
 public:
  static constexpr int kChargeNothing = 7;
  static constexpr int kNeverOpened = 8;

  FrameBudgetScope() = default;
  FrameBudgetScope(FrameDurationPredictor& budget, int category) { Open(budget, category); }
  FrameBudgetScope(const FrameBudgetScope&) = delete;
  FrameBudgetScope& operator=(const FrameBudgetScope&) = delete;
  ~FrameBudgetScope() { Close(); }

  void Open(FrameDurationPredictor& budget, int category);
  void Close();
  int Category() const { return category_; }

 private:
  int64_t startTicks_ = 0;
  int category_ = kNeverOpened;
  FrameBudgetScope* previous_ = nullptr;
  FrameDurationPredictor* budget_ = nullptr;
};
