#pragma once
// What scripts ask of AI-piloted aircraft: the height to fly at, landing at
// an airport, the airport assigned, and whether auto-hover is on. The
// aircraft install the real orders; until they do no entity is an aircraft:
// the orders change nothing and auto-hover is off.

#include <cstdint>

class EntityAI;

class ScriptAircraftOrders {
 public:
  virtual ~ScriptAircraftOrders() = default;
  virtual void SetFlyingHeight(EntityAI& /*entity*/, float /*height*/) {}
  virtual void LandAt(EntityAI& /*entity*/, int32_t /*airport*/) {}
  virtual void AssignToAirport(EntityAI& /*entity*/, int32_t /*airport*/) {}
  virtual bool IsAutoHoverOn(const EntityAI& /*entity*/) const { return false; }
};

// The installed orders; never null. Installing null puts the stand-in back;
// returns the previous one.
ScriptAircraftOrders& TheScriptAircraftOrders();
ScriptAircraftOrders* InstallScriptAircraftOrders(ScriptAircraftOrders* orders);
