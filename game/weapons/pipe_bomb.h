#pragma once
// A pipe bomb (and the retired time bomb): lies where its owner put it and
// explodes when he touches it off within 300 m or when its timer runs
// out. Its owner sets the timer (30 s, and 30 s more each time); he, or a
// person able to deactivate explosives, may deactivate it back into the
// magazine its ammunition names ("PipeBomb" when it names none). Only the
// local copy explodes.

#include <cfloat>
#include <cstdint>

#include "game/weapons/placed_explosive.h"

// The class a deactivated bomb turns into when its ammunition names none.
inline constexpr const char* kPipeBombFallbackItem = "PipeBomb";

class PipeBomb final : public PlacedExplosive {
 public:
  // Each StartTimer or SetTimer gives this much more time.
  static constexpr float kTimerStep = 30.0f;
  // A timer above this is not running.
  static constexpr float kTimerNotRunning = 1000000.0f;

  PipeBomb(EntityAIFull* shooter, const AmmoType& ammo);
  size_t MemorySize() const override { return sizeof(PipeBomb); }

  bool IsTimerRunning() const { return !(timeToLive_ > kTimerNotRunning); }
  float Timer() const { return timeToLive_; }
  bool IsTriggered() const { return explode_; }
  // The owner's touch-off: it explodes on its next step.
  void Trigger() { explode_ = true; }

  void Simulate(float deltaT, int32_t listIndex) override;

  bool GetActionArguments(AutoArray<RString>& arguments, int32_t action) const override;
  void CollectPlacedActions(const ActionCollector& collect, EntityAI* person) override;
  void PerformPlacedAction(const Action& action, EntityAI* person) override;
  // "explosion" (false when absent) after the shot's entries.
  LSError Serialize(ParamArchive& archive) override;

 private:
  void Deactivate(EntityAI& person);

  bool explode_ = false;
};

// The bomb as a pipe bomb; null for anything else.
PipeBomb* CastToPipeBomb(Object* object);
const PipeBomb* CastToPipeBomb(const Object* object);
