// The frame's pass lists from the active draw list, and the small draw-list
// operations around them: cloudlets, diagnostics, drawing at once and the
// pass lists' clearing.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <type_traits>

#include "core/diagnostics.h"
#include "core/memory/frame_stack_memory.h"
#include "core/profiler/profiler.h"
#include "engine/engine.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "landscape/object_list_ref.h"
#include "models/lod_shape.h"
#include "models/shape_ref.h"
#include "objects/object.h"
#include "objects/object_drawing.h"
#include "scene/draw_budget.h"
#include "scene/scene.h"
#include "scene/scene_cell_drawing.h"
#include "world/game_globals.h"
#include "world/world_frame_globals.h"

namespace scene_draw_preparation {
namespace {

constexpr size_t kMaxDiagnosticObjects = 100000;
constexpr float kNearDistance2 = 40000.0f;
constexpr float kSmallestNearPlaneReach = 100.0f;
// Entries lie apart in memory; asking for one a few ahead hides the wait.
constexpr size_t kPrefetchAhead = 8;

int32_t LevelFaces(const LODShape& model, int32_t level, LevelFaceMemo& memo) {
  if (level < 0 || level >= model.levelCount) return 0;
  const LevelFaceMemo::Faces& faces = memo.Of(model);
  if (level < faces.count) return faces.faces[static_cast<size_t>(level)];
  const ShapeRef* const reference = model.LevelRef(level);
  return reference != nullptr ? reference->FaceCount() : 0;
}

// The memo at the top of the frame stack; it holds no resources, so it
// goes with the memory.
class FrameLevelFaceMemo {
 public:
  explicit FrameLevelFaceMemo(ScratchStack& stack)
      : memory_(stack, sizeof(LevelFaceMemo) + alignof(LevelFaceMemo)),
        memo_(new (memory_.Resource()->allocate(sizeof(LevelFaceMemo), alignof(LevelFaceMemo)))
                  LevelFaceMemo) {}
  LevelFaceMemo& Get() { return *memo_; }

 private:
  static_assert(std::is_trivially_destructible_v<LevelFaceMemo>);
  FrameStackMemory memory_;
  LevelFaceMemo* memo_;
};

// Drops the entries not renewed in the frame (clearing their objects'
// links that still point to them), resets the kept ones' pass fields, adds
// the free-level entries' costs and answers the fixed levels' faces.
int64_t RenewEntries(Scene::DrawEntryList& entries, int32_t frame, FaceBudgetCosts& costs,
                     LevelFaceMemo& memo) {
  int64_t fixedCost = 0;
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + kPrefetchAhead < entries.size()) __builtin_prefetch(entries[i + kPrefetchAhead].Get());
    Ref<SortObject>& entry = entries[i];
    if (entry->frameID != frame) {
      entry->UnlinkFromObject();
      continue;
    }
    entry->passSlot = -1;
    entry->passIndex = 0;
    if (entry->level < 0) {
      AddBaseCost(costs, *entry, memo);
    } else if (entry->level != SortObject::kNoLevel && entry->shape != nullptr) {
      fixedCost += LevelFaces(*entry->shape, entry->level, memo);
    }
    if (kept != i) entries[kept] = std::move(entry);
    ++kept;
  }
  entries.resize(kept);
  return fixedCost;
}

float NearestBinDistance2(DrawSlots& slots, float from) {
  float nearest = from;
  for (const int32_t queue : {1, 3, 5, 6})
    for (const DrawBin* bin : slots.Queue(queue)) nearest = std::min(nearest, bin->minDistance2);
  return nearest;
}

}  // namespace
}  // namespace scene_draw_preparation

void Scene::DrawPreparation(DrawPasses& passes, float, uint8_t) {
  using namespace scene_draw_preparation;
  const ProfilerScope scope("DrawPreparation", "Scene::DrawPreparation");
  // 1. The texture banks of this system do nothing to prepare a frame.
  drawFrame_ = static_cast<uint8_t>(drawFrame_ + 1);
  // 2.
  std::vector<Ref<Object>> diagnostics;
  diagnostics.swap(diagnosticObjects_);
  for (const Ref<Object>& object : diagnostics) AddObjectToDraw(*object, -1, 63, true);
  diagnosticObjectsFullReported_ = false;
  // 3.
  const auto frame = static_cast<int32_t>(TheWorldFrameGlobals().frameCounter);
  // The budget's costs are taken in the same walk.
  FaceBudgetCosts costs;
  // The models' face counts, read once for the renewal and the bins' levels.
  FrameLevelFaceMemo memo(ScratchStack::Program());
  const int64_t fixedCost = RenewEntries(drawObjects_, frame, costs, memo.Get());
  // 4. The scale is worked out here and given to the free-level entries
  // in the walk that makes the first groups (step 5), before any of them
  // is grouped.
  DrawSlots slots(ScratchStack::Program());
  {
    const ProfilerScope budget("oFLod", "Scene::DrawPreparation");
    slots.faceBudget = FaceBudgetScale(costs, sceneComplexity_, TerrainCost(), fixedCost);
  }
  slots.faceMemo = &memo.Get();
  // 5.
  FrameStackList<SortObject*> entries(ScratchStack::Program(), drawObjects_.size());
  for (const Ref<SortObject>& entry : drawObjects_) entries.push_back(entry.Get());
  const size_t count = entries.Items().size();
  AdjustComplexity(slots, entries.Items().data(), count, count, ModelShadowCasting());
  // 6. The queues are filled only now that every group is made.
  passes.Reserve(drawObjects_.size());
  passes.Clear();
  slots.ClearQueues();
  QueueBinsForPasses(slots, CurrentComplexityInputs().rainOn);
  // 7.
  {
    const ProfilerScope opaque("oSo1O", "Scene::DrawPreparation");
    SortBins(slots.Queue(2));
    SortBins(slots.Queue(1));
    DistributeBins(slots.Queue(2), passes.List(3), passes.List(4));
    SortByModelLevel(passes.List(4));
    DistributeBins(slots.Queue(1), passes.List(1), passes.List(2));
    SortByModelLevel(passes.List(2));
  }
  // 8.
  {
    const ProfilerScope alpha("oSoOS", "Scene::DrawPreparation");
    DistributeBins(slots.Queue(5), passes.List(7));
    SortByMaterial(passes.List(7));
  }
  // 9.
  {
    const bool buffer = engine_ != nullptr && engine_->IsShadowBufferEnabled();
    const ProfilerScope shadows(buffer ? "oSoSB" : "oSoSP", "Scene::DrawPreparation");
    DistributeBins(slots.Queue(10), passes.List(11));
    SortByModelShadow(passes.List(11));
  }
  // 10.
  if (engine_ != nullptr && engine_->IsRainMapEnabled()) {
    const ProfilerScope rain("oSoRainMap", "Scene::DrawPreparation");
    DistributeBins(slots.Queue(11), passes.List(13));
    SortByModelShadow(passes.List(13));
  }
  // 11.
  const float reach = std::max(TheGameGlobals().visibility.shadowDistance, kSmallestNearPlaneReach);
  AdjustNearPlane(NearestBinDistance2(slots, reach * reach));
  // 12. The work record and the local list go here.
}

void Scene::AddCloudletToDraw(Entity* cloudlet) {
  using namespace scene_draw_preparation;
  // 1.
  if (cloudlet == nullptr || !cloudlet->IsVisibleModel()) return;
  // 2.
  LODShape* const model = cloudlet->GetShape();
  const ObjectVisualState& state = cloudlet->GetVisualState();
  const float scale = state.Scale();
  const float r = model != nullptr ? scale * model->boundingSphere : 0.0f;
  const Vector3 position = state.Position();
  if (camera_.ClipFlags(position, r) != 0) return;
  // 3.
  const Matrix4& toCamera = camera_.ScaledInvTransform();
  const float depth = toCamera.orientation.Row(2).Dot(position) + toCamera.position.z;
  if (depth - scale * r < camera_.Near()) return;
  // 4.
  const float f = r * screenWidth_ * camera_.InvLeft();
  const float d2 = (position - camera_.Position()).SquaredSize();
  if (f * f < 4.0f * d2) return;
  // 5.
  SortObject* entry = cloudlet->DrawEntry(drawListIndex_);
  if (entry == nullptr) {
    drawObjects_.emplace_back(new SortObject);
    entry = drawObjects_.back().Get();
    entry->SetObject(cloudlet);
    entry->LinkFromObject(drawListIndex_);
    entry->passIndex = 0;
    entry->radius = r;
    entry->passSlot = -1;
    entry->shape = model;
    entry->levelA = -1;
    entry->levelB = -1;
    entry->reserved = -1.0f;
    entry->drawFrame = static_cast<uint8_t>(drawFrame_ - 1);
  }
  // 6. An entry whose level is not in memory still counts as renewed.
  const bool loaded = model != nullptr && model->CheckLevelLoaded(0, true);
  entry->drawLevel = loaded ? -1 : SortObject::kNoLevel;
  entry->level = loaded ? 0 : SortObject::kNoLevel;
  entry->lodScale = 1.0f;
  entry->instanceData = nullptr;
  entry->instanceBegin = 0;
  entry->instanceEnd = 1;
  entry->shadowLevel = SortObject::kNoLevel;
  entry->passFlags = 0;
  entry->shadowCascades = 0xFF;
  entry->lightBits.fill(0xFF);
  entry->distance2 = d2;
  entry->nearCamera = d2 < kNearDistance2;
  entry->transform = state.Transform();
  entry->transformInCameraSpace = false;
  entry->hasProxies = cloudlet->HasProxies();
  entry->depth = 0.0f;
  entry->area = 0.0f;
  entry->drawFrame = drawFrame_;
  entry->frameID = static_cast<int32_t>(TheWorldFrameGlobals().frameCounter);
  entry->clipMask = 63;
}

SortObject* Scene::FindObjectDrawEntry(const Object& object, int32_t view) const {
  if (landscape_ == nullptr || view < 0 || view > 3) return nullptr;
  const auto [x, z] = landscape_->GetObjectCell(object);
  const ObjectListRef cell = landscape_->UseObjects(x, z, 2);
  const ObjectListFull* const list = cell.Get();
  if (list == nullptr) return nullptr;
  const int index = list->Find(object);
  if (index < 0) return nullptr;
  // The run holding the object starts where the one before it ended; past
  // the last run every object is a run of its own.
  int32_t start = index;
  int32_t previousEnd = 0;
  for (const ObjectListFull::ModelRun& run : list->ModelRuns()) {
    if (index < run.end) {
      start = previousEnd;
      break;
    }
    previousEnd = run.end;
  }
  const Object* const first = list->At(static_cast<size_t>(start));
  return first != nullptr ? first->DrawEntry(view) : nullptr;
}

void Scene::DrawObjectNow(Object& object) {
  if (engine_ == nullptr) return;
  ObjectDrawContext context;
  context.transform = object.GetVisualState().Transform();
  context.pass = drawListIndex_;
  object.Draw(*engine_, -1, context);
}

void Scene::DrawDiagnosticObject(Object& object, bool atOnce) {
  if (atOnce) {
    DrawObjectNow(object);
    return;
  }
  AddDiagnosticObject(object);
}

void Scene::AddDiagnosticObject(Object& object) {
  if (diagnosticObjects_.size() >= scene_draw_preparation::kMaxDiagnosticObjects) {
    if (!diagnosticObjectsFullReported_) LstF("Too many diagnostics objects");
    diagnosticObjectsFullReported_ = true;
    return;
  }
  diagnosticObjects_.emplace_back(&object);
}

void Scene::ClearPasses(DrawPasses& passes, bool alsoProxies) {
  passes.Clear();
  if (alsoProxies) frameProxyObjects_.clear();
}

bool Scene::VisibleGridRect(float distance, GridRect& rect) {
  if (landscape_ == nullptr || !camera_.HasPosition()) return false;
  CellBounds cells;
  CalculateGridRect(cells, distance, landscape_->GetScenery()._landGrid);
  if (cells.xMax < cells.xMin || cells.zMax < cells.zMin) return false;
  rect = GridRect{cells.xMin, cells.zMin, cells.xMax + 1, cells.zMax + 1};
  return true;
}

DrawWalkScene* Scene::CellDrawing() {
  if (!cellDrawing_) cellDrawing_ = std::make_unique<SceneCellDrawing>(*this);
  return cellDrawing_.get();
}

void Scene::AddObjectToDraw(Entity& cloudlet) {
  AddCloudletToDraw(&cloudlet);
}
