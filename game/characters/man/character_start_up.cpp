#include "game/characters/man/character_start_up.h"

#include "entities/entity_activity.h"

namespace character_start_up {
namespace {

void RegisterActivityClassesStep() { RegisterCharacterActivityClasses(ActivityClasses()); }

}  // namespace
}  // namespace character_start_up

void RegisterCharacterActivityClasses(ActivityClassRegistry& registry) { static_cast<void>(registry); }

InitFunctionRecord& CharacterActivityClassesInit() {
  static InitFunctionRecord record(10, &character_start_up::RegisterActivityClassesStep);
  return record;
}

void RegisterCharacterStartUp() { RegisterInitFunction(CharacterActivityClassesInit()); }
