#pragma once
// What scripts ask of AI-piloted aircraft: the height to fly at, landing at
// an airport, the airport assigned, and whether auto-hover is on. The
// orders here reach airplanes (which never hover); aircraft of other kinds
// install orders of their own. Any other entity ignores them.

#include <cstdint>

class EntityAI;

class ScriptAircraftOrders {
 public:
  virtual ~ScriptAircraftOrders() = default;
  // The height the autopilot keeps.
  virtual void SetFlyingHeight(EntityAI& entity, float height);
  // Only while an AI unit flies it, between take-off and the final approach.
  virtual void LandAt(EntityAI& entity, int32_t airport);
  virtual void AssignToAirport(EntityAI& entity, int32_t airport);
  virtual bool IsAutoHoverOn(const EntityAI& /*entity*/) const { return false; }
};

// The installed orders; never null. Installing null puts the stand-in back;
// returns the previous one.
ScriptAircraftOrders& TheScriptAircraftOrders();
ScriptAircraftOrders* InstallScriptAircraftOrders(ScriptAircraftOrders* orders);
