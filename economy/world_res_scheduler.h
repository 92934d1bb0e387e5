#pragma once
// The economy's and the storage's tick in the World's frame: at most once
// per frame and every 0.1 s of game time, the central economy's tick and
// then the hive's, each exactly 0.1 s. A frame longer than that still gives
// one tick, so the economy runs slower than game time then; a clock set
// back by more than 10 s starts the ticks again from the current time
// instead of pausing them. It also hands the World's entity notices and
// what the World's economy walks give it to the economy. Installed as the
// World's economy.

#include "core/time.h"
#include "world/world_economy.h"

class WorldResScheduler final : public WorldEconomy {
 public:
  static constexpr float kStep = 0.1f;
  // A next economy time further ahead than this means the clock went back.
  static constexpr float kClockSetBack = 10.0f;

  // Once per frame with the game time; true when the economy ticked.
  bool Run(Time gameTime);
  Time NextEconomyTime() const { return nextEconomyTime_; }

  void Tick(Time gameTime) override { Run(gameTime); }
  void EntityAdded(Entity& entity) override;
  void EntityMovedOut(Entity& entity) override;
  // The profile's "charid" becomes the economy settings' character id.
  void SetCharacterId(int32_t characterId) override;
  int32_t CharacterId() const override;
  // What the World's economy walks hand over, each entity at a time: the
  // lifetime walk's to the clean-up queue's head request, the census's to
  // the type records' count, the debug walks' to the debug object's map
  // projection (the marking) and its spawn search (the command). The
  // storage is written from its own enumeration of the World, so the
  // storage filter of the World's counts stays unanswered.
  bool HasEconomy() const override;
  bool HasLifetimeModule() const override { return HasEconomy(); }
  bool HasTypeModule() const override { return HasEconomy(); }
  bool HasDebugModule() const override { return HasEconomy(); }
  void CleanupLifetimes(Entity& entity) override;
  void CountType(Entity& entity, int32_t kind, float value) override;
  void MarkDebugEntity(Entity& entity) override;
  void ApplyDebugCommand(Entity& entity) override;

 private:
  Time nextEconomyTime_;
};
