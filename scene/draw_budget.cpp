/*
 * Shrinks the face budgets of farther entries when the levels picked at the base factor would cost
 * more faces than the scene has left. AddBaseCost sums the entries into FaceBudgetCosts, with face
 * counts read through LevelFaceMemo; FaceBudgetScale turns the sums into a range of factors, and
 * Apply scales an entry's area by its distance. The sums must be complete before the first Apply,
 * because Apply changes the areas they are made of.
 */
#include "scene/draw_budget.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "models/level_face_pick.h"
#include "models/lod_shape.h"
#include "models/shape_ref.h"
#include "scene/sort_object.h"

namespace {

constexpr float kToleranceFactor = 8.0f;
constexpr float kSmallestScale = 0.01f;

int32_t ModelLevelFaces(const LODShape& model, int32_t level) {
  const ShapeRef* const reference = model.LevelRef(level);
  return reference != nullptr ? reference->FaceCount() : 0;
}

// The top bits of a multiplicative hash of the address (models are
// aligned, so their low bits carry nothing).
size_t ModelSlot(const LODShape& model, int bits) {
  const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&model));
  // The product wraps modulo 2^64 and its top bits become the slot, 0 to 1023 for 10 bits; bits
  // must be at least 1, since a shift by 64 is undefined.
  return static_cast<size_t>((address * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

// The factor between the nearest and the farthest entry's distance, from
// the base factor down to the budget's, kept within [minimum, base].
float FactorAt(float distance, float nearest, float farthest, float budgetFactor,
               float minimumFactor) {
  // Kept for an entry nearer than nearest, and at equal ends, where the blend would divide by
  // zero. With ends 10 and 30 and a budget factor of 0.1, distance 20 gives 0.3 + 0.5 * -0.2 =
  // 0.2.
  float k = kBaseLodFactor;
  if (distance > farthest) {
    k = budgetFactor;
  } else if (distance >= nearest && farthest > nearest) {
    k = kBaseLodFactor +
        (distance - nearest) / (farthest - nearest) * (budgetFactor - kBaseLodFactor);
  }
  // Negated so that a NaN also falls to the minimum. The cap at the base comes last and wins over
  // a larger minimum.
  if (!(k > minimumFactor)) k = minimumFactor;
  if (k >= kBaseLodFactor) k = kBaseLodFactor;
  return k;
}

}  // namespace

static_assert(LevelFaceMemo::kMostLevels >= LODShape::kMaxLevels);

namespace {

void ReadLevelFaces(const LODShape& model, LevelFaceMemo::Faces& into) {
  into.count = std::clamp(std::min(model.ResolutionLevelCount(), model.LevelCount()), 0,
                          LevelFaceMemo::kMostLevels);
  for (int32_t i = 0; i < into.count; ++i)
    into.faces[static_cast<size_t>(i)] = ModelLevelFaces(model, i);
}

}  // namespace

const LevelFaceMemo::Faces& LevelFaceMemo::Of(const LODShape& model) {
  constexpr size_t kMask = (size_t{1} << kSlotBits) - 1;
  // Linear probing from the hashed slot; it ends because at most 512 of the 1024 slots are ever
  // filled.
  size_t at = ModelSlot(model, kSlotBits);
  while (slots_[at].model != nullptr && slots_[at].model != &model) at = (at + 1) & kMask;
  Slot& slot = slots_[at];
  if (slot.model == &model) return records_[static_cast<size_t>(slot.record)];
  // With the records used up no slot is claimed, and the next such call overwrites spare_.
  if (used_ == kMostModels) {
    ReadLevelFaces(model, spare_);
    return spare_;
  }
  slot.model = &model;
  slot.record = used_++;
  Faces& record = records_[static_cast<size_t>(slot.record)];
  ReadLevelFaces(model, record);
  return record;
}

void AddBaseCost(FaceBudgetCosts& costs, SortObject& entry, LevelFaceMemo& memo) {
  if (entry.shape != nullptr) {
    const LevelFaceMemo::Faces& model = memo.Of(*entry.shape);
    const int32_t count = model.count;
    if (count > 0) {
      const float budget = entry.area * kBaseLodFactor;
      const auto facesOf = [&model](int32_t i) { return model.faces[static_cast<size_t>(i)]; };
      const int32_t level =
          level_face_pick::Pick(facesOf, budget, kToleranceFactor * budget, 0, count);
      costs.wanted += facesOf(std::max(level, 0));
      costs.minimum += facesOf(count - 1);
      costs.totalArea += entry.area;
    }
  }
  // The first of equal depths is the nearest, the last the farthest.
  if (costs.nearest == nullptr || entry.depth < costs.nearest->depth) costs.nearest = &entry;
  if (costs.farthest == nullptr || entry.depth >= costs.farthest->depth) costs.farthest = &entry;
  ++costs.entries;
}

FaceBudgetScale::FaceBudgetScale(const FaceBudgetCosts& costs, float sceneComplexity,
                                 int32_t terrainCost, int64_t fixedCost) {
  const double left =
      static_cast<double>(sceneComplexity) - terrainCost - static_cast<double>(fixedCost);
  const auto budget = static_cast<int64_t>(std::trunc(std::clamp(left, -9e15, 9e15)));
  // The count test also guards the nearest and farthest pointers read below, which are null when
  // no entry was added.
  if (costs.wanted <= budget || costs.entries < 2) return;
  active_ = true;
  // Only the first and the last by depth matter: each entry's factor
  // depends on its own distance alone.
  nearest_ = std::sqrt(costs.nearest->distance2);
  farthest_ = std::sqrt(costs.farthest->distance2);
  const bool noArea = !(costs.totalArea > 0.0);
  // Faces per unit of area: 5000 faces left for an area of 50000 give 0.1. Without area both
  // factors stay at the base, so nothing is scaled.
  budgetFactor_ =
      noArea ? kBaseLodFactor : static_cast<float>(static_cast<double>(budget) / costs.totalArea);
  minimumFactor_ = noArea
                       ? kBaseLodFactor
                       : static_cast<float>(static_cast<double>(costs.minimum) / costs.totalArea);
}

void FaceBudgetScale::Apply(SortObject& entry) const {
  if (!active_ || entry.level >= 0) return;
  const float k =
      FactorAt(std::sqrt(entry.distance2), nearest_, farthest_, budgetFactor_, minimumFactor_);
  // A factor of 0.15 halves the area. The area changes in place, so a second Apply would shrink it
  // again.
  entry.lodScale = std::clamp(k / kBaseLodFactor, kSmallestScale, 1.0f);
  entry.area *= entry.lodScale;
}

void ApplyFaceBudget(std::span<SortObject*> freeEntries, const FaceBudgetCosts& costs,
                     float sceneComplexity, int32_t terrainCost, int64_t fixedCost) {
  const FaceBudgetScale scale(costs, sceneComplexity, terrainCost, fixedCost);
  if (!scale.Active()) return;
  for (SortObject* entry : freeEntries) scale.Apply(*entry);
}

void ScaleToFaceBudget(std::span<SortObject*> freeEntries, float sceneComplexity,
                       int32_t terrainCost, int64_t fixedCost) {
  FaceBudgetCosts costs;
  // On the heap because its tables take some 80 KB.
  auto memo = std::make_unique<LevelFaceMemo>();
  for (SortObject* entry : freeEntries) AddBaseCost(costs, *entry, *memo);
  ApplyFaceBudget(freeEntries, costs, sceneComplexity, terrainCost, fixedCost);
}
