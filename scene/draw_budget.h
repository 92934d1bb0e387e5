#pragma once
// Keeps the faces of a frame's freely chosen levels within the scene's
// complexity budget: when the levels the entries would get at the base
// factor cost more than the budget leaves, the farther entries' areas (and
// so their face budgets) are scaled down, never below what the coarsest
// levels cost nor below a hundredth.

#include <cstddef>
#include <cstdint>
#include <span>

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
// One free-level entry's share, taken while the entries are walked anyway.
void AddBaseCost(FaceBudgetCosts& costs, SortObject& entry);
// The scaling of the entries whose costs were added.
void ApplyFaceBudget(std::span<SortObject*> freeEntries, const FaceBudgetCosts& costs,
                     float sceneComplexity, int32_t terrainCost, int64_t fixedCost);
void ScaleToFaceBudget(std::span<SortObject*> freeEntries, float sceneComplexity,
                       int32_t terrainCost, int64_t fixedCost);
