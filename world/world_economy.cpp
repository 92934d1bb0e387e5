#include "world/world_economy.h"

#include "world/missing_step.h"

namespace {

WorldEconomy* installedEconomy = nullptr;

MissingStepNotice tickNotice("Tick the central economy and storage");
MissingStepNotice addedNotice("Tell the economy of an entity added");
MissingStepNotice movedOutNotice("Tell the economy of an entity moved out");
MissingStepNotice characterIdNotice("Give the economy the character id of the profile");

}  // namespace

void WorldEconomy::Tick(Time) {
  tickNotice.Report();
}

void WorldEconomy::EntityAdded(Entity&) {
  addedNotice.Report();
}

void WorldEconomy::EntityMovedOut(Entity&) {
  movedOutNotice.Report();
}

void WorldEconomy::SetCharacterId(int32_t) { characterIdNotice.Report(); }

WorldEconomy& TheWorldEconomy() {
  static WorldEconomy standIn;
  return installedEconomy != nullptr ? *installedEconomy : standIn;
}

WorldEconomy* InstallWorldEconomy(WorldEconomy* economy) {
  WorldEconomy* const previous = installedEconomy;
  installedEconomy = economy;
  return previous;
}
