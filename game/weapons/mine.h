#pragma once
// A land mine: lies where it was put, checks every 0.4 to 0.6 s for a heavy
// vehicle (10 t or more) within 6 m and then explodes. A person able to
// deactivate mines may disarm it (it then rolls onto its side) and take it
// back as the magazine its ammunition names. Its active flag travels in
// update 87; only the local copy explodes.

#include <cstdint>

#include "game/weapons/placed_explosive.h"

class NetworkMessageContext;

// What sets a mine off: an entity of the World's lists of at least this
// mass, within this distance.
inline constexpr float kMineTriggerMass = 10000.0f;
inline constexpr float kMineTriggerRangeSquared = 36.0f;

// Whether an entity of the World's lists heavy enough to set a mine off is
// within its reach: asked of the object grid around the position, so a
// check costs the few cells around the mine, never a walk of every
// vehicle.
bool CheckMineTrigger(const Vector3& position);

class Mine final : public PlacedExplosive {
 public:
  Mine(EntityAIFull* shooter, const AmmoType& ammo);
  size_t MemorySize() const override { return sizeof(Mine); }

  bool IsActive() const { return active_; }
  void SetActive(bool active) { active_ = active; }
  // Seconds until the next trigger check.
  float TimeToCheck() const { return timeToLive_; }

  // Active: the trigger checks; inactive: the roll onto its side.
  void Simulate(float deltaT, int32_t listIndex) override;

  bool GetActionArguments(AutoArray<RString>& arguments, int32_t action) const override;
  void CollectPlacedActions(const ActionCollector& collect, EntityAI* person) override;
  void PerformPlacedAction(const Action& action, EntityAI* person) override;

  // Update 87 for the general class; the rest as a shot.
  int32_t GetNMType(int32_t updateClass) const override;
  // The active flag both ways; a received one is applied only to a copy
  // this machine does not own.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  float CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const override;
  // "active" (true when absent) after the shot's entries.
  LSError Serialize(ParamArchive& archive) override;

 private:
  void ScheduleCheck();
  void RollOver(float deltaT);
  void Take(EntityAI& person);

  bool active_ = true;
};
