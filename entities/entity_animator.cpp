/*
 * Drives another entity's animation controllers from an entity of its own. Simulate and Sound look
 * the target up afresh through one link on each call, and Simulate ends the animator once the
 * controllers stop or the target is gone. Serialize saves that link after the entity's own state.
 */
#include "entities/entity_animator.h"

#include "entities/entity_type_classes.h"
#include "entities/entity_world.h"

namespace {

EntityType* AnimatorType() {
  EntityType* const type = CurrentEntityWorld().GetAnimatorType();
  return type != nullptr ? type : FallbackAnimatorType();
}

}  // namespace

Object* MakeEntityAnimator(EntityType& type, bool, const CreationRecord&) { return new EntityAnimator(&type); }

EntityType* FallbackAnimatorType() {
  // Made once and kept for the process: an internal type is named, and a
  // named type's last release would hand it to the type bank's cache.
  static EntityType* const type = [] {
    auto* made = new EntityInternalType();
    made->AddRef();
    made->InitInternal(RString("#animator"), RString());
    return made;
  }();
  return type;
}

EntityAnimator::EntityAnimator(Entity& target) : Entity(nullptr, AnimatorType(), CreationRecord{}), target_(&target) {
  SetSecondaryPrecisions(0.0f);
}

EntityAnimator::EntityAnimator(EntityType* type) : Entity(nullptr, type, CreationRecord{}) {
  SetSecondaryPrecisions(0.0f);
}

// Null for an empty link, and also when the linked object is not an Entity.
Entity* EntityAnimator::Target() const { return dynamic_cast<Entity*>(target_.Get()); }

void EntityAnimator::Simulate(float deltaT, int32_t listIndex) {
  Entity* const target = Target();
  if (target == nullptr || target->IsMarkedDeleted()) {
    SetDelete();
    return;
  }
  if (target->AnimateControllers(deltaT, listIndex)) return;
  // The target is told while the link still holds; once it is cleared, a later Sound call finds no
  // target and does nothing.
  target->OnAnimationFinished();
  SetDelete();
  target_ = ObjectLink();
}

void EntityAnimator::Sound(bool cameraEntity, float deltaT) {
  if (Entity* const target = Target()) target->AnimationSound(cameraEntity, deltaT, *this);
}

LSError EntityAnimator::Serialize(ParamArchive& archive) {
  if (const LSError error = Entity::Serialize(archive); error != LSOK) return error;
  // A load fills the link on its second pass only, so the first leaves the target unresolved.
  return SerializeLink(archive, "active", target_);
}
