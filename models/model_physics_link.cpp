#include "models/model_physics_link.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>

#include <atomic>

#include "models/model_stand_ins.h"
#include "src/physics/physics_manager.h"
#include "src/physics/physics_material.h"
#include "textures/material_queries.h"

namespace {

class StandInModelPhysicsLink final : public ModelPhysicsLink {
 public:
  Ref<zrn::BulletObjectGeometry> MakeModelGeometry(LODShape& model, bool option, float value,
                                                   const Vector3& centerOfMass) override {
    ReportModelStandIn("Make the physics geometry of a model");
    // LODShape::GetPhysicsGeometry doesn't keep a null, so a link installed later can still make
    // the geometry.
    return nullptr;
  }
};

std::atomic<ModelPhysicsLink*> installedPhysicsLink{nullptr};

}  // namespace

void CollisionShapeDelete::operator()(btCollisionShape* shape) const {
  if (shape == nullptr) return;
  // A debug shape kept for it would be drawn for a later shape at its address.
  if (zrn::PhysicsManager* const manager = zrn::GetPhysicsManager()) manager->ForgetShape(shape);
  // Bullet's compound shape doesn't delete its children, so they are deleted here. Each child must
  // therefore belong to one compound only, or it would be deleted twice.
  if (shape->isCompound()) {
    auto* const compound = static_cast<btCompoundShape*>(shape);
    // Counts down because a removal changes the list behind it; the indexes still to be visited
    // stay valid.
    for (int i = compound->getNumChildShapes() - 1; i >= 0; --i) {
      btCollisionShape* const child = compound->getChildShape(i);
      compound->removeChildShapeByIndex(i);
      // The recursion also makes the physics manager forget each child, and it handles compounds
      // inside compounds.
      operator()(child);
    }
  }
  delete shape;
}

CollisionShapePtr ModelPhysicsLink::CreateComponentShape(const Shape& level, const ConvexComponent& component,
                                                         Matrix4& placement) {
  ReportModelStandIn("Make the collision shape of a convex component");
  return nullptr;
}

CollisionShapePtr ModelPhysicsLink::CreateFallbackBoxShape(const Vector3& halfExtents) {
  ReportModelStandIn("Make the collision box of a model");
  return nullptr;
}

CollisionShapePtr ModelPhysicsLink::CreateLevelMeshShape(LevelMeshArrays arrays) {
  ReportModelStandIn("Make the triangle mesh of a roadway level");
  return nullptr;
}

Ref<PhysicsMaterialRecord> ModelPhysicsLink::DefaultMaterial() {
  static PhysicsMaterialRecord* const material = [] {
    auto* made = new PhysicsMaterialRecord(RString("material/default"));
    // This extra reference is never released, so the count can't reach zero and the record lasts
    // until the program ends. All callers share it.
    made->AddRef();
    return made;
  }();
  return material;
}

Ref<PhysicsMaterialRecord> ModelPhysicsLink::SurfaceMaterial(const Texture* texture,
                                                             const TexMaterial* material) {
  // Reading the material's surface reads the material in first.
  const zrn::PhysicsMaterial* const physics =
      FacePhysicsMaterial(const_cast<TexMaterial*>(material), texture);
  if (physics == nullptr) return DefaultMaterial();
  // Each call makes a new record, so two faces of the same surface get equal names but different
  // pointers.
  return new PhysicsMaterialRecord(RString(physics->Name().c_str()));
}

ModelPhysicsLink& GetModelPhysicsLink() {
  static StandInModelPhysicsLink standIn;
  // The acquire load matches the exchange below, so a link is seen only together with the writes
  // made before its installation.
  ModelPhysicsLink* const link = installedPhysicsLink.load(std::memory_order_acquire);
  return link != nullptr ? *link : standIn;
}

ModelPhysicsLink* InstallModelPhysicsLink(ModelPhysicsLink* link) {
  return installedPhysicsLink.exchange(link, std::memory_order_acq_rel);
}
