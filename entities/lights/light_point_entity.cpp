/*
 * Gives a point light an entity of its own, so that creation records can make it and simulation
 * can move it. The constructor enters the light in the scene's lists, and each simulation step
 * first moves the entity after its target, then copies the entity's transform to the light.
 */
#include "entities/lights/light_point_entity.h"

#include "core/math/color.h"
#include "core/math/matrix4.h"
#include "entities/entity_creation.h"
#include "entities/lights/scene_lights.h"
#include "entities/vehicle_type_bank.h"
#include "objects/object_visual_state.h"

namespace light_point_entity {
namespace {

constexpr Color kBlack{0, 0, 0, 1};

Object* MakeLightPointEntity(EntityType&, bool, const CreationRecord&) { return new LightPointEntity; }

}  // namespace
}  // namespace light_point_entity

LightPointEntity::LightPointEntity()
    : Entity(nullptr, GVehicleTypeBank().New("#lightpoint"), CreationRecord{}),
      light_(new LightPoint(light_point_entity::kBlack, light_point_entity::kBlack)) {
  SceneLights& scene = TheSceneLights();
  scene.AddLight(*light_);
  scene.AddLightSecondary(*light_);
}

LightPointEntity::~LightPointEntity() = default;

void LightPointEntity::AttachTo(Object& object, const Vector3& offset) {
  attachedTo_ = ObjectLink(&object);
  attachOffset_ = offset;
}

// Only the link is cleared: the entity stays where the last step put it and the offset keeps its
// value.
void LightPointEntity::Detach() { attachedTo_ = ObjectLink(); }

void LightPointEntity::Simulate(float, int32_t) {
  if (!light_) return;
  if (const Object* const target = attachedTo_.Get()) {
    // Starting from the entity's own transform keeps its orientation; only the position follows
    // the target.
    Matrix4 placed = GetVisualState().Transform();
    placed.position = target->GetVisualState().Transform().TransformPoint(attachOffset_);
    Move(placed);
  }
  // This comes after the move, or the light would trail its entity by one step.
  light_->Frame().SetTransform(GetVisualState().Transform());
  // The server's scene draws nothing and asks no world transform: the
  // light stands where its frame is.
  light_->SetWorldTransform(kIdentityMatrix4);
}

void RegisterLightPointEntityCreation() {
  // Both tables get the same maker, so either route creates the same entity.
  InternalCreationRows().Register("lightpoint", light_point_entity::MakeLightPointEntity);
  PlainCreationRows().Register("lightpoint", light_point_entity::MakeLightPointEntity);
}
