/*
 * Turns the frame's face budget into one factor and gives each drawing bin a draw level and a
 * shadow level from it. Entries are first split into the early groups and their levels chosen;
 * those levels decide at which level proxies are entered at the end of the Scene's draw list, and
 * the proxies are then grouped and levelled as late entries. The halves share the DrawSlots with
 * its groups, area classes and face memo, and the late half takes the factors the early one
 * returned, so the order early, proxies, late must be kept.
 */
#include "scene/scene_complexity.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/math/scalar.h"
#include "core/memory/frame_stack_memory.h"
#include "core/memory/scratch_stack.h"
#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/weather.h"
#include "models/animation_context.h"
#include "models/level_face_pick.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "objects/object.h"
#include "objects/object_scene.h"
#include "scene/draw_budget.h"
#include "scene/draw_passes.h"
#include "scene/draw_slots.h"
#include "scene/scene.h"
#include "world/game_globals.h"

namespace {

constexpr float kHighFactor = 0.3f;
constexpr float kLowComplexity = 200'000.0f;
constexpr float kHighComplexity = 1'000'000.0f;
// Below this the main light casts no visible shadow.
constexpr float kStrongShadow = 12.0f / 255.0f;
// Below this it does not rain enough to draw rain shadows.
constexpr float kRainDensity = 0.001f;

constexpr int8_t kNoLevel = SortObject::kNoLevel;
constexpr float kShadowBudgetDivisor = 32.0f;
// The tolerance is one and a half budgets plus a fixed 200 faces, so small budgets get relatively
// more slack: a budget of 1000 gives 1700, a budget of 10 gives 215.
constexpr float kToleranceGrowth = 1.5f;
constexpr float kToleranceFaces = 200.0f;

// Picks a level from the projected area and the factor; a null model, or a pick that finds
// nothing, gives kNoLevel rather than a negative number.
int8_t LevelByFaces(const LODShape* model, float area, float factor, LevelFaceMemo* memo) {
  if (model == nullptr) return kNoLevel;
  const float budget = area * factor;
  const float tolerance = budget * kToleranceGrowth + kToleranceFaces;
  int32_t level = -1;
  // The memo holds face counts for at most kMostLevels levels, so a model with more is asked
  // directly. Both branches pass the same budget and tolerance and start at level 0.
  if (memo != nullptr && model->ResolutionLevelCount() <= LevelFaceMemo::kMostLevels) {
    const LevelFaceMemo::Faces& faces = memo->Of(*model);
    const auto facesOf = [&faces](int32_t i) { return faces.faces[static_cast<size_t>(i)]; };
    level = level_face_pick::Pick(facesOf, budget, tolerance, 0, faces.count);
  } else {
    level = PickLevelByFaces(*model, area, budget, tolerance, 0, model->ResolutionLevelCount());
  }
  return level < 0 ? kNoLevel : static_cast<int8_t>(level);
}

int8_t ShadowLevelByFaces(const LODShape& model, float area, float factor) {
  // Area 64,000 at factor 0.1 is a draw budget of 6400 faces but a shadow budget of 200, with a
  // tolerance of 500.
  const float budget = area * factor / kShadowBudgetDivisor;
  const int32_t level = model.PickShadowLevel(budget, budget * kToleranceGrowth + kToleranceFaces);
  return level < 0 ? kNoLevel : static_cast<int8_t>(level);
}

// Bins without instances are skipped, so their level fields are left as they were and must not be
// read as a choice of this frame.
template <class Visit>
void ForEachDrawingBin(DrawSlotGroupList& groups, Visit visit) {
  for (DrawSlotGroup& group : groups) {
    for (DrawBin& bin : group.bins) {
      if (bin.InstanceCount() > 0) visit(bin);
    }
  }
}

// The groups present from the start: levels the key fixes, the draw level
// asked for before the one chosen at insertion, no shadow for a model
// without one or a frame without shadows or rain.
void ChooseEarlyLevels(DrawSlots& slots, const ComplexityInputs& inputs,
                       const ModelShadowCasting& shadows, float k) {
  ForEachDrawingBin(slots.groups, [&](DrawBin& bin) {
    const LODShape* const model = bin.key.model;
    // Of the key's levels, index 2 is the one asked for, index 0 the one chosen at insertion and
    // index 1 the shadow's. A negative value means open, to be chosen here by faces.
    const int8_t requested = bin.key.levels[2];
    int8_t draw = requested >= 0 ? requested : bin.key.levels[0];
    int8_t shadow = bin.key.levels[1];
    if (model == nullptr || shadows.NoShadow(*model) || !(inputs.shadowsOn || inputs.rainOn))
      shadow = kNoLevel;
    const float area = slots.areaClasses.Value(bin.areaClass);
    if (draw < 0) draw = LevelByFaces(model, area, k, slots.faceMemo);
    // Only a shadow level still open gets here, so a level fixed by the key stands whatever the
    // model says of casting. With rain on, a model that casts only a rain shadow gets a level too.
    if (shadow < 0) {
      const bool casts =
          shadows.CastsShadow(*model) || (inputs.rainOn && shadows.CastsRainShadow(*model));
      shadow = casts ? ShadowLevelByFaces(*model, area, k) : kNoLevel;
    }
    bin.binDrawLevel = draw;
    bin.binShadowLevel = shadow;
  });
}

// The groups of entries added late (proxies): the requested level or one
// by faces, shadows as the shadow quality and rain allow.
void ChooseLateLevels(DrawSlots& slots, const ComplexityInputs& inputs,
                      const ModelShadowCasting& shadows, float k, float lodFactor) {
  ForEachDrawingBin(slots.groupsLate, [&](DrawBin& bin) {
    const LODShape* const model = bin.key.model;
    const int8_t requested = bin.key.levels[2];
    const float area = slots.areaClasses.Value(bin.areaClass);
    // Unlike the early groups, the level at index 0 of the key is not consulted: without a
    // requested level the faces decide.
    bin.binDrawLevel =
        requested >= 0 ? requested : LevelByFaces(model, area, lodFactor, slots.faceMemo);
    int8_t shadow = bin.key.levels[1];
    if (shadow < 0) {
      const bool casts =
          model != nullptr && ((shadows.CastsShadow(*model) && inputs.shadowQuality > 0) ||
                               (inputs.rainOn && shadows.CastsRainShadow(*model)));
      shadow = casts ? ShadowLevelByFaces(*model, area, k) : kNoLevel;
    }
    bin.binShadowLevel = shadow;
  });
}

}  // namespace

ComplexityFactors ChooseEarlyBinLevels(DrawSlots& slots, SortObject* const* entries, size_t count,
                                       const ComplexityInputs& inputs,
                                       const ModelShadowCasting& shadows) {
  // Only this split is handed the face budget; the late one is called without it.
  SplitObjectsBySlots(slots.areaClasses, slots.groups, entries, count, &slots.faceBudget);
  const float k = ComplexityLodFactor(inputs.sceneComplexity, inputs.lodFarFactor);
  ChooseEarlyLevels(slots, inputs, shadows, k);
  // The first member is lodFactor, the second lodFactorMin. ComplexityLodFactor has already
  // clamped k to the low factor, so the two come out equal.
  return ComplexityFactors{std::max(k, LowComplexityLodFactor(inputs.lodFarFactor)), k};
}

void ChooseLateBinLevels(DrawSlots& slots, SortObject* const* entries, size_t count,
                         const ComplexityInputs& inputs, const ModelShadowCasting& shadows,
                         const ComplexityFactors& factors) {
  SplitObjectsBySlots(slots.areaClasses, slots.groupsLate, entries, count);
  // The late groups draw by lodFactor, while their shadows are budgeted by lodFactorMin.
  ChooseLateLevels(slots, inputs, shadows, factors.lodFactorMin, factors.lodFactor);
}

ComplexityFactors ChooseBinLevels(DrawSlots& slots, SortObject* const* entries, size_t lateStart,
                                  size_t count, const ComplexityInputs& inputs,
                                  const ModelShadowCasting& shadows) {
  const ProfilerScope scope("sceAdjComplex", "Scene::AdjustComplexity");
  // Without the clamp, a lateStart beyond count would make the unsigned count - lateStart wrap to
  // a huge number.
  lateStart = std::min(lateStart, count);
  const ComplexityFactors factors =
      ChooseEarlyBinLevels(slots, entries, lateStart, inputs, shadows);
  ChooseLateBinLevels(slots, entries + lateStart, count - lateStart, inputs, shadows, factors);
  return factors;
}

namespace scene_complexity_proxies {
namespace {

// The locks of the level a bin's proxies are prepared at, taken at the
// first object that needs them and held until the bin is done.
class BinLevelLocks {
 public:
  // Only the first call looks at its arguments; later calls return the shape found then. One
  // instance therefore serves one model at one level, and a null shape is remembered as well.
  const Shape* Take(LODShape& model, int32_t level) {
    if (!taken_) {
      taken_ = true;
      ShapeRef* const reference = model.LevelRef(level);
      level_.emplace(reference);
      shape_ = model.LevelShape(level);
      // The permanent reference is locked as well when the shape has one, but not when it is the
      // level's own reference, which is already held.
      if (shape_ != nullptr && shape_->permanentRef != nullptr && shape_->permanentRef != reference)
        permanent_.emplace(shape_->permanentRef);
    }
    return shape_;
  }

 private:
  bool taken_ = false;
  const Shape* shape_ = nullptr;
  std::optional<ShapeRefLock> level_;
  std::optional<ShapeRefLock> permanent_;
};

// Enters the proxies of a bin's objects at one level common to the bin. The level is resolved only
// at the first live object with proxies, so a bin without such objects neither asks the model for
// a level nor takes a lock.
void PrepareProxiesOfBin(const DrawBin& bin, int32_t binLevel) {
  LODShape* const model = bin.key.model;
  if (model == nullptr) return;
  int32_t level = -1;
  bool chosen = false;
  BinLevelLocks locks;
  // The proxies go to the end of the draw list, never into this bin.
  for (SortObject* const entry : bin.entries) {
    Object* const object = entry->object.Get();
    if (!entry->hasProxies || object == nullptr) continue;
    if (!chosen) {
      chosen = true;
      level = model->UseLevelInRange(std::max(binLevel, 0), false, 0, model->LevelCount());
      // The level is shared by the whole bin, so when none can be used now the remaining objects
      // need not be tried.
      if (level < 0) return;
    }
    if (!object->HasProxiesInLevel(level)) continue;
    const Shape* const shape = locks.Take(*model, level);
    AnimationContext context;
    if (shape != nullptr)
      context.InitConvexComponents(*shape, model->GetConvexComponents(level), false);
    // The object is animated before its proxies are entered, and Deanimate must follow before the
    // next entry, since that one uses the same level of the same model.
    object->Animate(context, level, true, object);
    const ObjectDrawParameters parameters{level, entry->distance2, 1.0f};
    object->PrepareProxiesForDrawing(object, level, nullptr, entry->transform, level,
                                     entry->clipMask, parameters);
    object->Deanimate(level, true);
  }
}

}  // namespace
}  // namespace scene_complexity_proxies

void PrepareBinProxies(DrawSlotGroupList& groups) {
  const ProfilerScope scope("sceAdjComplexProx", "Scene::AdjustComplexity");
  for (DrawSlotGroup& group : groups) {
    for (const DrawBin& bin : group.bins) {
      // The split counted the objects with proxies; none: nothing to ask.
      if (bin.entries.empty() || bin.proxyHolders == 0) continue;
      // A bin drawn only as a shadow still enters proxies, at its shadow level; a bin with neither
      // level enters none.
      const int8_t level = bin.binDrawLevel != kNoLevel ? bin.binDrawLevel : bin.binShadowLevel;
      if (level != kNoLevel) scene_complexity_proxies::PrepareProxiesOfBin(bin, level);
    }
  }
}

float LowComplexityLodFactor(float lodFarFactor) {
  // A far factor of 4 gives 0.025, raised to 0.03; 2 gives 0.05; 0.2 gives 0.5, cut to 0.3.
  return std::min(std::max(0.03f, 0.1f / lodFarFactor), kHighFactor);
}

float ComplexityLodFactor(float sceneComplexity, float lodFarFactor) {
  const float low = LowComplexityLodFactor(lodFarFactor);
  const float faces = std::trunc(std::clamp(sceneComplexity, 0.0f, 2.0f * kHighComplexity));
  // With 300,000 faces and a far factor of 4, the low factor is 0.03 and the way to the high end
  // is 100,000 / 800,000 = 0.125, so k is 0.03 + 0.125 * 0.27, about 0.064.
  const float k = Interpolate(faces, kLowComplexity, kHighComplexity, low, kHighFactor);
  return std::clamp(k, low, kHighFactor);
}

bool Scene::IsShadowLightStrong() const {
  return MainLightShadowStrength() >= kStrongShadow;
}

int32_t Scene::TerrainCost() const {
  // Counts the view distance in steps of 50 and squares it: 3000 gives 60 and a cost of 3600. The
  // cap of 2.0e9 keeps the result within int32_t.
  const float cells = TheGameGlobals().visibility.currentViewDistance * 0.02f;
  return static_cast<int32_t>(std::nearbyint(std::min(cells * cells, 2.0e9f)));
}

ComplexityInputs Scene::CurrentComplexityInputs() const {
  ComplexityInputs inputs;
  inputs.sceneComplexity = sceneComplexity_;
  inputs.lodFarFactor = lodFarFactor_;
  inputs.shadowQuality = shadowQuality_;
  // Shadows need both a strong enough light and a quality above zero. The quality is also passed
  // on by itself, because the late groups test it without the light.
  inputs.shadowsOn = IsShadowLightStrong() && shadowQuality_ > 0;
  inputs.rainOn = landscape_ != nullptr && landscape_->GetWeather().RainDensity() > kRainDensity &&
                  engine_ != nullptr && engine_->IsRainMapEnabled();
  return inputs;
}

// Does the work of ChooseBinLevels with the proxies prepared between the halves, and stores the
// factors in the Scene.
void Scene::AdjustComplexity(DrawSlots& slots, SortObject* const* entries, size_t lateStart,
                             size_t count, const ModelShadowCasting& shadows) {
  const ProfilerScope scope("sceAdjComplex", "Scene::AdjustComplexity");
  const ComplexityInputs inputs = CurrentComplexityInputs();
  lateStart = std::min(lateStart, count);
  // 1. to 6.
  const ComplexityFactors factors =
      ChooseEarlyBinLevels(slots, entries, lateStart, inputs, shadows);
  lodFactorMin_ = factors.lodFactorMin;
  lodFactor_ = factors.lodFactor;
  // 7.
  const size_t listed = drawObjects_.size();
  PrepareBinProxies(slots.groups);
  // 8. The late entries given and the proxies' entries.
  const size_t added = drawObjects_.size() - std::min(listed, drawObjects_.size());
  if (added == 0) {
    ChooseLateBinLevels(slots, entries + lateStart, count - lateStart, inputs, shadows, factors);
    return;
  }
  // The capacity is exact: the late entries handed in plus the new ones. They are joined into one
  // list so that the late groups are split in a single call.
  FrameStackList<SortObject*> late(ScratchStack::Program(), count - lateStart + added);
  for (size_t i = lateStart; i < count; ++i) late.push_back(entries[i]);
  for (size_t i = listed; i < drawObjects_.size(); ++i) late.push_back(drawObjects_[i].Get());
  ChooseLateBinLevels(slots, late.Items().data(), late.Items().size(), inputs, shadows, factors);
}
