/*
 * Gathers a bit mask of drawn levels for each tree model, then evens out the trunk wind across
 * that model's ready levels and forgets the masks. MarkTreeLevelUsed fills treeWind_ and
 * SynchronizeTreeWind empties it, so a mark counts only for the next synchronisation. That step
 * also refreshes the cached screen size, and on request the camera.
 */
#include "scene/scene_tree_wind.h"

#include <bit>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "models/face_data.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "models/shape_ref.h"
#include "scene/scene.h"

namespace {

// Until the world's materials say which are trunks, none is.
class NoTrunkMaterials final : public TrunkWindMaterials {
 public:
  bool Read(const ShapeSection&, TreeWindState&) const override {
    if (!reported_) {
      reported_ = true;
      LstF("Synchronise the wind of tree trunk materials: nothing behind this step yet");
    }
    return false;
  }
  void Write(const ShapeSection&, const TreeWindState&) const override {}

 private:
  mutable bool reported_ = false;
};

const NoTrunkMaterials kNoTrunkMaterials;

// One visit of a level: the first trunk section gives the state while none
// was taken, every other one receives it.
class TrunkVisit {
 public:
  explicit TrunkVisit(const TrunkWindMaterials& materials) : materials_(materials) {}

  // state_ and taken_ outlive the call, so the level visited first decides the source and later
  // calls only write, even within the same shape.
  void Level(LODShape& model, int32_t level) {
    if (!model.IsLevelReady(level)) return;
    const ShapeRefLock locked(model.LevelRef(level));
    const Shape* const shape = locked.GetShape();
    if (shape == nullptr) return;
    for (const ShapeSection& section : shape->Sections()) {
      if (taken_) {
        materials_.Write(section, state_);
      } else {
        taken_ = materials_.Read(section, state_);
      }
    }
  }
  bool Taken() const { return taken_; }

 private:
  const TrunkWindMaterials& materials_;
  TreeWindState state_;
  bool taken_ = false;
};

}  // namespace

void SynchronizeModelTreeWind(LODShape& model, uint32_t usedLevels,
                              const TrunkWindMaterials& materials) {
  if (std::popcount(usedLevels) < 2) return;
  const int32_t levels = model.ResolutionLevelCount();
  // Clearing the lowest set bit walks the used levels upwards: 0b1010 tries level 1, then 0b1000
  // tries level 3, then 0 ends the loop.
  for (uint32_t candidates = usedLevels; candidates != 0; candidates &= candidates - 1) {
    const int32_t source = std::countr_zero(candidates);
    TrunkVisit visit(materials);
    visit.Level(model, source);
    if (!visit.Taken()) continue;
    for (int32_t level = 0; level < levels; ++level) {
      // The source's remaining trunk sections were already written during its own visit.
      if (level != source) visit.Level(model, level);
    }
    return;
  }
}

void Scene::MarkTreeLevelUsed(LODShape& model, int32_t level) {
  // The range is checked before the shift, because shifting by a negative count is undefined.
  if (level < 0 || level >= LODShape::kMaxLevels) return;
  // One entry per model: marking levels 0 and 2 leaves the single mask 0b101.
  for (TreeWindModel& entry : treeWind_) {
    if (entry.model.Get() == &model) {
      entry.usedLevels |= 1u << level;
      return;
    }
  }
  treeWind_.push_back({Ref<LODShape>(&model), 1u << level});
}

void Scene::SetTrunkWindMaterials(const TrunkWindMaterials* materials) {
  trunkWind_ = materials;
}

void Scene::SynchronizeTreeWind(bool adjustCamera) {
  const ProfilerScope scope("Scene_SynchronizeTreeWind", "Scene::SynchronizeTreeWind");
  const TrunkWindMaterials& materials = trunkWind_ != nullptr ? *trunkWind_ : kNoTrunkMaterials;
  for (const TreeWindModel& entry : treeWind_)
    SynchronizeModelTreeWind(*entry.model, entry.usedLevels, materials);
  treeWind_.clear();
  if (adjustCamera) camera_.Adjust(engine_);
  if (engine_ != nullptr) {
    screenWidth_ = static_cast<float>(engine_->Width());
    screenHeight_ = static_cast<float>(engine_->Height());
    screenArea_ = screenWidth_ * screenHeight_;
  }
}
