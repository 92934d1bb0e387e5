#include "models/model_skeleton_sources.h"

#include <atomic>

#include "models/model_stand_ins.h"

namespace model_skeleton_sources {

class StandIn final : public ModelSkeletonSources {
 public:
  Ref<SkeletonSource> Find(const ModelConfig&, const char*) override {
    ReportModelStandIn("Skeletons of the model configuration");
    return nullptr;
  }
};

std::atomic<ModelSkeletonSources*> installed{nullptr};

}  // namespace model_skeleton_sources

ModelSkeletonSources& GetModelSkeletonSources() {
  static model_skeleton_sources::StandIn standIn;
  // Acquire pairs with the release in the exchange below, so a thread that sees the pointer also
  // sees the setup done before installing.
  ModelSkeletonSources* const sources = model_skeleton_sources::installed.load(std::memory_order_acquire);
  return sources != nullptr ? *sources : standIn;
}

ModelSkeletonSources* InstallModelSkeletonSources(ModelSkeletonSources* sources) {
  return model_skeleton_sources::installed.exchange(sources, std::memory_order_acq_rel);
}
