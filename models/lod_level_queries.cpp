// The level-of-detail choice of a model: which level fits a face budget,
// how large the model appears, whether a level can be drawn now and which
// ready level stands in while the wanted one loads.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/profiler/profiler.h"
#include "models/frame_duration_predictor.h"
#include "models/level_choice_links.h"
#include "models/level_face_pick.h"
#include "models/lod_shape.h"
#include "models/shape_bank_hooks.h"

namespace {

constexpr int32_t kNoLevel = 127;
// Nearer than this (squared, 200 m) a missing level is replaced by the
// coarsest one rather than by nothing.
constexpr float kNearDistance2 = 40000.0f;
constexpr float kToleranceGrowth = 1.5f;
constexpr float kToleranceFaces = 200.0f;
// The shadow source kind of a model without shadow levels.
constexpr int32_t kNoShadowLevels = 3;
// Processor-animated models draw from their geometry, never a buffer.
constexpr int32_t kAnimatedOnProcessor = 1;

int32_t LevelFaces(const LODShape& model, int32_t level) {
  const ShapeRef* const reference = model.LevelRef(level);
  return reference != nullptr ? reference->FaceCount() : 0;
}

// A candidate face count's distance from the wanted one, in 64 bits so that
// no count overflows it.
int64_t FaceDifference(const LODShape& model, int32_t level, int32_t wanted) {
  return std::llabs(static_cast<int64_t>(LevelFaces(model, level)) - wanted);
}

bool HasTimeLeft(int category) {
  return GetFrameDurationPredictor().Available(category) > 0.0f;
}

}  // namespace

int32_t PickLevelByFaces(const LODShape& model, float area, float budget, float tolerance,
                         int32_t first, int32_t count) {
  const auto facesOf = [&model](int32_t i) {
    const ShapeRef* const reference = model.levels[static_cast<size_t>(i)].Get();
    return reference != nullptr ? reference->FaceCount() : 0;
  };
  return level_face_pick::Pick(facesOf, budget, tolerance, first,
                               std::min(count, model.LevelCount()));
}

int32_t LODShape::PickShadowLevel(float budget, float tolerance) const {
  if (shadowBufferSource == kNoShadowLevels) return -1;
  return PickLevelByFaces(*this, 0.0f, budget, tolerance, 0, ResolutionLevelCount());
}

float LODShape::ProjectedArea(float viewArea, float distance2, float scale) const {
  const float radius = scale * boundingSphere;
  const float radius2 = radius * radius;
  if (radius2 >= 2.0f * distance2) return 2.0f * viewArea;
  return radius2 * viewArea / distance2;
}

int32_t LODShape::FindLevelForDistance(float distance2, float scale, float factor) {
  if (scale == 0.0f) return kNoLevel;
  const int32_t count = ResolutionLevelCount();
  const float area = ProjectedArea(GetLevelChoiceLinks().ViewArea(), distance2, scale);
  const float budget = area * factor;
  const int32_t level =
      PickLevelByFaces(*this, area, budget, budget * kToleranceGrowth + kToleranceFaces, 0, count);
  if (count <= 0) return -1;
  return UseLevelInRange(std::max(level, 0), distance2 < kNearDistance2, 0, count, distance2, -1);
}

namespace {

// The level's geometry is there, or (with request) it was asked for and
// read through the bank. A level that may get a vertex buffer waits for
// it unless the frame has preparation time or the model animates on the
// processor.
bool GeometryUsable(LODShape& model, int32_t level, Shape& shape, ShapeRef* reference,
                    bool request) {
  const bool withoutBuffer = !GetLevelChoiceLinks().MayHaveVertexBuffer(model, level) ||
                             HasTimeLeft(FrameDurationPredictor::kPrepareLevels) ||
                             model.animationType == kAnimatedOnProcessor;
  if (!withoutBuffer) return false;
  if (shape.IsGeometryLoaded()) return true;
  if (!request || !shape.loadSource) return false;
  // The level's own reference keeps it while the bank reads its geometry.
  const Ref<ShapeRef> held = shape.GetShapeRef();
  if (!shape.RequestGeometry()) return false;
  { const GeometryHold once(&shape, reference); }
  return true;
}

}  // namespace

namespace {

// A loaded level: its buffer or usable geometry, then its textures.
bool LoadedLevelDrawable(LODShape& model, int32_t level, ShapeRef* reference, bool request) {
  Shape* const shape = reference->GetShape();
  if (shape == nullptr) return false;
  if (shape->VertexBuffer() == nullptr && !GeometryUsable(model, level, *shape, reference, request))
    return false;
  return GetLevelChoiceLinks().MakeTexturesReady(*shape);
}

}  // namespace

bool LODShape::CheckLevelLoaded(int32_t level, bool request) {
  const ProfilerScope scope("lsCLL", "LODShape::CheckLevelLoaded");
  ShapeRef* const reference = LevelRef(level);
  if (reference == nullptr) return false;
  if (reference->IsLoaded())
    return !GetLevelChoiceLinks().DrawsLevels() ||
           LoadedLevelDrawable(*this, level, reference, request);
  if (!request || !HasTimeLeft(FrameDurationPredictor::kLoadLevels)) return false;
  // The read and the checks after it are charged to the level loading.
  const FrameBudgetScope loading(GetFrameDurationPredictor(), FrameDurationPredictor::kLoadLevels);
  reference->RequestLoading(true);
  return reference->IsLoaded() && LoadedLevelDrawable(*this, level, reference, request);
}

bool LODShape::IsLevelReady(int32_t level) const {
  const ShapeRef* const reference = LevelRef(level);
  if (reference == nullptr || !reference->IsLoaded()) return false;
  const Shape* const shape = reference->GetShape();
  if (shape == nullptr) return false;
  if (shape->VertexBuffer() != nullptr) return true;
  const bool withoutBuffer = !GetLevelChoiceLinks().MayHaveVertexBuffer(*this, level) ||
                             animationType == kAnimatedOnProcessor;
  return withoutBuffer && shape->IsGeometryLoaded();
}

namespace {

// A substitute about to be drawn: its evicted geometry is read back
// through the bank while the level is locked.
void TakeLevel(LODShape& model, int32_t level) {
  ShapeRef* const reference = model.LevelRef(level);
  const ShapeRefLock locked(reference);
  Shape* const shape = locked.GetShape();
  if (shape != nullptr && shape->VertexBuffer() == nullptr) {
    const GeometryHold once(shape, reference);
  }
}

int32_t Taken(LODShape& model, int32_t level) {
  TakeLevel(model, level);
  return level;
}

// The share of the level's textures loaded for the distance measure.
float TexturesLoaded(const LODShape& model, int32_t level, float distance) {
  const Shape* const shape = model.LevelShape(level);
  if (shape == nullptr) return 0.0f;
  float loaded = 1.0f;
  GetLevelChoiceLinks().TexturesLeft(*shape, distance, loaded);
  return loaded;
}

struct LevelRange {
  int32_t first;
  int32_t end;
  bool Holds(int32_t level) const { return level >= first && level < end; }
};

LevelRange ClampedRange(const LODShape& model, int32_t first, int32_t end) {
  return {std::max(first, 0), std::min(end, model.LevelCount())};
}

int32_t LastOrNone(const LevelRange& range, bool useLast) {
  return useLast ? range.end - 1 : -1;
}

}  // namespace

int32_t LODShape::UseLevelInRange(int32_t wanted, bool useLast, int32_t first, int32_t end) {
  const ProfilerScope scope("lodUL", "LODShape::UseLevelInRange");
  const LevelRange range = ClampedRange(*this, first, end);
  if (!range.Holds(wanted) || CheckLevelLoaded(wanted, true)) return wanted;
  if (range.end - range.first < 2) return LastOrNone(range, useLast);
  const int32_t faces = LevelFaces(*this, wanted);
  int32_t best = -1;
  int64_t bestDifference = std::numeric_limits<int32_t>::max();
  if (wanted > range.first && IsLevelReady(wanted - 1)) {
    best = wanted - 1;
    bestDifference = FaceDifference(*this, best, faces);
  }
  for (int32_t k = wanted + 1; k < range.end; ++k) {
    const int64_t difference = FaceDifference(*this, k, faces);
    if (difference < bestDifference && IsLevelReady(k)) {
      best = k;
      bestDifference = difference;
    }
    if (best >= 0) return Taken(*this, best);
  }
  return LastOrNone(range, useLast);
}

int32_t LODShape::UseLevelInRange(int32_t wanted, bool useLast, int32_t first, int32_t end,
                                  float distance2, int32_t previous) {
  const ProfilerScope scope("lodUL", "LODShape::UseLevelInRange");
  const LevelRange range = ClampedRange(*this, first, end);
  if (!range.Holds(wanted) || wanted == previous) return wanted;
  const float distance = (distance2 + 1.0f) * 2.0f;
  // The best candidate whose textures are partly loaded, by loaded share.
  int32_t partial = -1;
  float partialLoaded = 0.0f;
  if (CheckLevelLoaded(wanted, true)) {
    float loaded = 1.0f;
    const Shape* const shape = LevelShape(wanted);
    if (shape == nullptr || !GetLevelChoiceLinks().TexturesLeft(*shape, distance, loaded))
      return wanted;
    partial = wanted;
    partialLoaded = loaded;
  }
  if (range.end - range.first >= 2) {
    if (range.Holds(previous) && CheckLevelLoaded(previous, false)) return previous;
    const int32_t faces = LevelFaces(*this, wanted);
    const float perFace = faces < 1 ? 1.0f : 1.0f / static_cast<float>(faces);
    // The nearest candidate in face count whose textures are all loaded.
    int32_t full = -1;
    int64_t fullDifference = std::numeric_limits<int32_t>::max();
    if (wanted > range.first && IsLevelReady(wanted - 1)) {
      const float loaded = TexturesLoaded(*this, wanted - 1, distance);
      if (loaded >= 1.0f) {
        full = wanted - 1;
        fullDifference = FaceDifference(*this, full, faces);
      } else if (loaded > partialLoaded) {
        partial = wanted - 1;
        partialLoaded = loaded;
      }
    }
    for (int32_t k = wanted + 1; k < range.end; ++k) {
      const int64_t difference = FaceDifference(*this, k, faces);
      if (difference < fullDifference && IsLevelReady(k)) {
        const float loaded = TexturesLoaded(*this, k, distance);
        if (loaded >= 1.0f) {
          full = k;
          fullDifference = difference;
        } else {
          // A coarser partial level counts for less the fewer faces it has.
          const float weighed =
              loaded * (static_cast<float>(LevelFaces(*this, k)) * perFace * 0.8f + 0.2f);
          if (weighed > partialLoaded) {
            partial = k;
            partialLoaded = weighed;
          }
        }
      }
      if (full >= 0) return Taken(*this, full);
    }
  }
  if (partial >= 0) return Taken(*this, partial);
  return LastOrNone(range, useLast);
}

int32_t LODShape::NearestLevelWithBuffer(int32_t level) const {
  const auto hasBuffer = [this](int32_t index) {
    const Shape* const shape = LevelShape(index);
    return shape != nullptr && shape->VertexBuffer() != nullptr;
  };
  if (hasBuffer(level)) return level;
  const int32_t last = ResolutionLevelCount() - 1;
  for (int32_t k = std::max(level + 1, 0); k <= last; ++k) {
    if (hasBuffer(k)) return k;
  }
  for (int32_t k = std::min(level - 1, last); k >= 0; --k) {
    if (hasBuffer(k)) return k;
  }
  return -1;
}
