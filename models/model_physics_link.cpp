#include "models/model_physics_link.h"

#include <atomic>

#include "models/model_stand_ins.h"

namespace {

class StandInModelPhysicsLink final : public ModelPhysicsLink {
 public:
  Ref<ModelPhysicsGeometry> MakeModelGeometry(LODShape& model, bool option, float value,
                                              const Vector3& centerOfMass) override {
    ReportModelStandIn("Make the physics geometry of a model");
    return nullptr;
  }
};

std::atomic<ModelPhysicsLink*> installedPhysicsLink{nullptr};

}  // namespace

Ref<PhysicsMaterialRecord> ModelPhysicsLink::DefaultMaterial() {
  static PhysicsMaterialRecord* const material = [] {
    auto* made = new PhysicsMaterialRecord(RString("material/default"));
    made->AddRef();
    return made;
  }();
  return material;
}

ModelPhysicsLink& GetModelPhysicsLink() {
  static StandInModelPhysicsLink standIn;
  ModelPhysicsLink* const link = installedPhysicsLink.load(std::memory_order_acquire);
  return link != nullptr ? *link : standIn;
}

ModelPhysicsLink* InstallModelPhysicsLink(ModelPhysicsLink* link) {
  return installedPhysicsLink.exchange(link, std::memory_order_acq_rel);
}
