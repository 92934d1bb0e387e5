#include "models/shape_bank_hooks.h"

#include <atomic>

#include "models/lod_shape.h"
#include "models/model_stand_ins.h"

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
