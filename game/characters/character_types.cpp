#include "game/characters/character_types.h"

#include "entities/entity_creation.h"
#include "game/characters/human/human_type.h"
#include "game/characters/man/man_type.h"

namespace character_types {
namespace {

EntityType* MakeManType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new ManType(entry); }
EntityType* MakeHumanType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new HumanType(entry); }

}  // namespace
}  // namespace character_types

void RegisterCharacterTypes() {
  for (const char* simulation : {"soldierold", "soldier"}) {
    VehicleTypeClasses().Register(simulation, character_types::MakeManType);
  }
  // The characters on the animation graph.
  VehicleTypeClasses().Register("humantemp", character_types::MakeHumanType);
}
