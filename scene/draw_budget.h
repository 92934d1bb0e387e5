#pragma once
// Keeps the faces of a frame's freely chosen levels within the scene's
// complexity budget: when the levels the entries would get at the base
// factor cost more than the budget leaves, the farther entries' areas (and
// so their face budgets) are scaled down, never below what the coarsest
// levels cost nor below a hundredth.

#include <cstdint>
#include <span>

class SortObject;

// The base level-of-detail factor of an entry's face budget.
inline constexpr float kBaseLodFactor = 0.3f;

// The free-level entries, sorted here by depth; each gets its lodScale and
// its area scaled by it. The budget is the complexity less the terrain's
// and the fixed-level entries' faces.
void ScaleToFaceBudget(std::span<SortObject*> freeEntries, float sceneComplexity,
                       int32_t terrainCost, int64_t fixedCost);
