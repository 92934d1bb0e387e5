/*
 * Spaces the economy's work out over the World's frames and passes entity notices on to it. Run
 * holds both ticks behind one due time, nextEconomyTime_, while the entity methods look the
 * central economy up at each call and do nothing without one. The character id lives in the
 * settings, so it can be set and read with no economy.
 */
#include "economy/world_res_scheduler.h"

#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_debug/economy_debug.h"
#include "economy/economy_hive.h"
#include "economy/economy_world.h"

bool WorldResScheduler::Run(Time gameTime) {
  // Must come before the early return. With 100.1 due and the clock set back to 50, 100.1 is past
  // 60, so this call ticks; set back to 95, it waits for 100.1.
  if (nextEconomyTime_ > gameTime.AddSeconds(kClockSetBack)) nextEconomyTime_ = gameTime;
  if (gameTime < nextEconomyTime_) return false;
  // Counted from this frame, not from the old due time: due at 5.0 but run at 5.07, the next tick
  // is due at 5.17.
  nextEconomyTime_ = gameTime.AddSeconds(kStep);
  // Before the mission starts an economy there is nothing to tick: the
  // frame is not missing a step.
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->Tick(kStep);
  // The hive ticks even when there is no economy.
  TheEconomyHive().TickEvents(kStep);
  return true;
}

void WorldResScheduler::EntityAdded(Entity& entity) {
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->OnObjectAdded(entity);
}

void WorldResScheduler::EntityMovedOut(Entity& entity) {
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->OnObjectRemoved(entity);
}

void WorldResScheduler::SetCharacterId(int32_t characterId) { GetCentralEconomySettings().characterId = characterId; }
int32_t WorldResScheduler::CharacterId() const { return GetCentralEconomySettings().characterId; }

bool WorldResScheduler::HasEconomy() const { return CentralEconomy::Get() != nullptr; }

void WorldResScheduler::CleanupLifetimes(Entity& entity) {
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->CleanupLifetimes(entity);
}

void WorldResScheduler::CountType(Entity& entity, int32_t kind, float value) {
  if (CentralEconomy* const economy = CentralEconomy::Get()) economy->ClassHierarchy().CountObject(entity, kind, value);
}

void WorldResScheduler::MarkDebugEntity(Entity& entity) {
  if (CentralEconomy* const economy = CentralEconomy::Get())
    economy->Debug().ProjectEntity(*economy, entity, TheEconomyWorld().Position(entity));
}

void WorldResScheduler::ApplyDebugCommand(Entity& entity) {
  if (CentralEconomy* const economy = CentralEconomy::Get())
    economy->Debug().RecordSearchHit(*economy, entity, TheEconomyWorld().Position(entity));
}
