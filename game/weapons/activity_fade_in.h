#pragma once
// The fade of the view a unit gets when it leaves a vehicle: an activity of
// the vehicle that lasts a third of a second from its start, and only while
// the unit is the one the world's camera shows.

#include "core/ref_count.h"
#include "entities/entity_activity.h"
#include "objects/object_link.h"

class Entity;
class EntityAI;

class ActivityFadeIn final : public EntityActivity {
 public:
  static constexpr float kFadePerSecond = 3.0f;
  explicit ActivityFadeIn(EntityAI* unit);
  // The fade goes on while its value is above 0.
  bool Simulate(Entity& entity, float deltaT, int32_t listIndex) override;
  const char* ActivityClassName() const override { return "FadeIn"; }
  float Value() const { return value_; }
  // A fresh one for a load to fill.
  static Ref<EntityActivity> Make();

 private:
  ObjectLink unit_;
  float value_ = 1.0f;
};

// Registers "FadeIn" with the activity classes.
void RegisterFadeInActivity();
// The vehicle fades the view in for the unit that got out of it.
bool StartFadeIn(Entity& vehicle, EntityAI* unit);
