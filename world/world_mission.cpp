/*
 * Keeps the process's current mission in one owning slot that is never left empty: a DummyMission
 * fills it at first use and again when null is installed.
 */
#include "world/world_mission.h"

#include "world/game_globals.h"
#include "world/world.h"

namespace {

std::unique_ptr<IMission>& CurrentMissionSlot() {
  static std::unique_ptr<IMission> current = std::make_unique<DummyMission>();
  return current;
}

}  // namespace

ArcadeIntel DummyMission::GetIntel() const {
  return ArcadeIntel::FromWorld(TheGameGlobals().worldName.CStr());
}

void DummyMission::SetMode(int32_t mode) {
  if (World* const world = GetWorld()) world->SetMode(mode);
}

IMission& CurrentMission() {
  return *CurrentMissionSlot();
}

void InstallCurrentMission(std::unique_ptr<IMission> mission) {
  std::unique_ptr<IMission>& current = CurrentMissionSlot();
  if (mission == nullptr) mission = std::make_unique<DummyMission>();
  // Two owners of one object meet here; the parameter has to let go, or its destructor would
  // delete the mission the slot still holds.
  if (mission.get() == current.get()) {
    // Already current: the slot keeps its ownership.
    static_cast<void>(mission.release());
    return;
  }
  current = std::move(mission);
}
