/*
 * Runs a short countdown on a vehicle: StartFadeIn binds it to a unit, while Make builds one
 * without a unit for the registered name.
 */
#include "game/weapons/activity_fade_in.h"

#include "entities/entity.h"
#include "entities/entity_ai.h"
#include "entities/entity_world.h"

ActivityFadeIn::ActivityFadeIn(EntityAI* unit) : unit_(unit) {}

bool ActivityFadeIn::Simulate(Entity&, float deltaT, int32_t) {
  const Object* const unit = unit_.Get();
  const bool watched = unit != nullptr && CurrentEntityWorld().GetCameraObject() == unit;
  // Losing the unit or the camera ends the fade at once; otherwise 0.1 s takes 1 to 0.7.
  value_ = watched ? value_ - kFadePerSecond * deltaT : 0.0f;
  return value_ > 0.0f;
}

Ref<EntityActivity> ActivityFadeIn::Make() { return Ref<EntityActivity>(new ActivityFadeIn(nullptr)); }

void RegisterFadeInActivity() { ActivityClasses().Register("FadeIn", &ActivityFadeIn::Make); }

bool StartFadeIn(Entity& vehicle, EntityAI* unit) {
  return vehicle.AddActivity(Ref<EntityActivity>(new ActivityFadeIn(unit)));
}
