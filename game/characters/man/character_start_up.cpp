/*
 * Queues the registration of activity classes for start-up and registers the characters' healing
 * and user actions. The queued step fills the global registry, while
 * RegisterCharacterActivityClasses accepts any registry.
 */
#include "game/characters/man/character_start_up.h"

#include "entities/activity_ui_action.h"
#include "entities/entity_activity.h"
#include "game/characters/soldier/character_activities.h"
#include "game/characters/man/man.h"

namespace character_start_up {
namespace {

void RegisterActivityClassesStep() { RegisterCharacterActivityClasses(ActivityClasses()); }

}  // namespace
}  // namespace character_start_up

void RegisterCharacterActivityClasses(ActivityClassRegistry& registry) {
  RegisterGettingInActivities(registry);
  ActivityUIAction::Register(registry);
}

InitFunctionRecord& CharacterActivityClassesInit() {
  static InitFunctionRecord record(10, &character_start_up::RegisterActivityClassesStep);
  return record;
}

void RegisterCharacterStartUp() {
  // Only the activity classes wait for the init step; the two calls below run at once.
  RegisterInitFunction(CharacterActivityClassesInit());
  RegisterManHealingActions();
  Man::RegisterUserActions();
}
