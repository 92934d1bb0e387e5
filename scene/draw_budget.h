#pragma once
// Keeps the faces of a frame's freely chosen levels within the scene's
// complexity budget: when the levels the entries would get at the base
// factor cost more than the budget leaves, the farther entries' areas (and
// so their face budgets) are scaled down, never below what the coarsest
// levels cost nor below a hundredth.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

class LODShape;
class SortObject;

// The base level-of-detail factor of an entry's face budget.
inline constexpr float kBaseLodFactor = 0.3f;

// The free-level entries (the nearest and farthest by depth bound the
// blend); each gets its lodScale and its area scaled by it. The budget is the complexity less the
// terrain's and the fixed-level entries' faces. What the free-level entries' levels cost at the
// base factor, their area, and the nearest and farthest of them by depth.
struct FaceBudgetCosts {
  int64_t wanted = 0;
  int64_t minimum = 0;
  double totalArea = 0.0;
  const SortObject* nearest = nullptr;
  const SortObject* farthest = nullptr;
  size_t entries = 0;
};
// The face counts of the models' resolution levels, each model's read once
// in a draw preparation (no level loads or goes while it runs), so that
// thousands of entries of a few hundred models read a small table instead
// of their models' levels. Past kMostModels models the rest are read each
// time.
class LevelFaceMemo {
 public:
  static constexpr int32_t kMostLevels = 32;
  static constexpr int32_t kMostModels = 512;
  struct Faces {
    int32_t count = 0;
    std::array<int32_t, kMostLevels> faces;
  };

  LevelFaceMemo() { slots_.fill(Slot{}); }
  LevelFaceMemo(const LevelFaceMemo&) = delete;
  LevelFaceMemo& operator=(const LevelFaceMemo&) = delete;

  // The model's resolution levels (at most kMostLevels of them); valid
  // until the next call.
  const Faces& Of(const LODShape& model);

 private:
  struct Slot {
    const LODShape* model = nullptr;
    int32_t record = -1;
  };
  // Twice the models, so that probes stay short.
  static constexpr int kSlotBits = 10;

  std::array<Slot, size_t{1} << kSlotBits> slots_;
  std::array<Faces, kMostModels> records_;
  int32_t used_ = 0;
  // For a model past the last record.
  Faces spare_;
};

// One free-level entry's share, taken while the entries are walked anyway.
void AddBaseCost(FaceBudgetCosts& costs, SortObject& entry, LevelFaceMemo& memo);
// The scale the budget gives each free-level entry: by its distance alone,
// between the nearest's and the farthest's. Inactive when the levels fit.
class FaceBudgetScale {
 public:
  FaceBudgetScale() = default;
  FaceBudgetScale(const FaceBudgetCosts& costs, float sceneComplexity, int32_t terrainCost,
                  int64_t fixedCost);
  bool Active() const { return active_; }
  // The entry's lodScale and its area scaled by it; a fixed-level entry is
  // left alone.
  void Apply(SortObject& entry) const;

 private:
  bool active_ = false;
  float nearest_ = 0.0f;
  float farthest_ = 0.0f;
  float budgetFactor_ = 0.0f;
  float minimumFactor_ = 0.0f;
};

// The scaling of the entries whose costs were added.
void ApplyFaceBudget(std::span<SortObject*> freeEntries, const FaceBudgetCosts& costs,
                     float sceneComplexity, int32_t terrainCost, int64_t fixedCost);
void ScaleToFaceBudget(std::span<SortObject*> freeEntries, float sceneComplexity,
                       int32_t terrainCost, int64_t fixedCost);
