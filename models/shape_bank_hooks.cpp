#include "models/shape_bank_hooks.h"

#include <atomic>

#include "models/binarized/shape_ref_loadable.h"
#include "models/lod_shape.h"
#include "models/model_stand_ins.h"

void ShapeBankHooks::LevelRefLocked(ShapeRefManaged& reference) {
  if (!reference.IsLoaded()) reference.DoLoad();
}

void ShapeBankHooks::LockLevel(Shape& level, ShapeRef* reference) {
  if (level.LockGeometry()) level.LoadGeometry(reference);
}

bool ShapeBankHooks::UnlockLevel(Shape& level) { return level.UnlockGeometry(); }

namespace {

class StandInShapeBankHooks final : public ShapeBankHooks {
 public:
  void ReleaseNamedModel(LODShape* model) override {
    ReportModelStandIn("Keep released models in the model bank");
    delete model;
  }
  void RemoveFromNameMap(LODShape& model) override {
    ReportModelStandIn("Remove a model from the model bank's names");
  }
};

std::atomic<ShapeBankHooks*> installedShapeBankHooks{nullptr};

}  // namespace

ShapeBankHooks& GetShapeBankHooks() {
  static StandInShapeBankHooks standIn;
  ShapeBankHooks* const hooks = installedShapeBankHooks.load(std::memory_order_acquire);
  return hooks != nullptr ? *hooks : standIn;
}

ShapeBankHooks* InstallShapeBankHooks(ShapeBankHooks* hooks) {
  return installedShapeBankHooks.exchange(hooks, std::memory_order_acq_rel);
}

GeometryHold::GeometryHold(Shape* level, ShapeRef* reference)
    : level_(level != nullptr && level->loadSource ? level : nullptr) {
  if (level_ != nullptr) GetShapeBankHooks().LockLevel(*level_, reference);
}

GeometryHold::~GeometryHold() {
  if (level_ != nullptr) GetShapeBankHooks().UnlockLevel(*level_);
}
