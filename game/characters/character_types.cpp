/*
 * Fills the vehicle type bank's class table with one factory per simulation name, so that a config
 * entry's simulation decides which C++ type is built from it. The factories share one signature
 * because the table stores them alike; those for soldiers, humans and players leave the bank
 * argument unused, while zombies and animals hand it to their constructors. A simulation has to be
 * registered here before the table can find a factory for it.
 */
#include "game/characters/character_types.h"

#include "entities/entity_creation.h"
#include "game/characters/human/human_type.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/light_ai/zombie.h"
#include "game/characters/man/man_type.h"
#include "game/characters/player/vorn_player_type.h"

namespace character_types {
namespace {

EntityType* MakeManType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new ManType(entry); }
EntityType* MakeHumanType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) { return new HumanType(entry); }
EntityType* MakeZombieType(VehicleTypeBank& bank, const ParamEntryPtr& entry, const RString&) {
  return new ZombieType(entry, bank);
}
EntityType* MakeAnimalType(VehicleTypeBank& bank, const ParamEntryPtr& entry, const RString&) {
  return new AnimalType(entry, bank);
}
EntityType* MakePlayerType(VehicleTypeBank&, const ParamEntryPtr& entry, const RString&) {
  return new VornPlayerType(entry);
}

}  // namespace
}  // namespace character_types

void RegisterCharacterTypes() {
  for (const char* simulation : {"soldierold", "soldier"}) {
    VehicleTypeClasses().Register(simulation, character_types::MakeManType);
  }
  // The characters on the animation graph.
  VehicleTypeClasses().Register("humantemp", character_types::MakeHumanType);
  // The infected and the animals.
  VehicleTypeClasses().Register("zombie", character_types::MakeZombieType);
  VehicleTypeClasses().Register("animal", character_types::MakeAnimalType);
  // The player characters.
  for (const char* simulation : {"human", "vornplayer"}) {
    // "human" gives the player type here, while the similar "humantemp" gives a HumanType.
    VehicleTypeClasses().Register(simulation, character_types::MakePlayerType);
  }
}
