/*
 * Hands script orders for height, landing and airport to an entity that is an airplane, and drops
 * them for any other. The orders in force sit in one shared slot, read through
 * TheScriptAircraftOrders() and replaced through InstallScriptAircraftOrders().
 */
#include "bindings/commands/handlers/aircraft_orders.h"

#include "bindings/commands/values/seam_slot.h"
#include "vehicles/aircraft/airplane_auto.h"

namespace {

// Script orders are rare: the class test is not on any per-frame path.
AirplaneAuto* AsAirplane(EntityAI& entity) { return dynamic_cast<AirplaneAuto*>(&entity); }

// The local static is built on first use, so orders can be installed during static initialisation
// too.
SeamSlot<ScriptAircraftOrders>& OrdersSlot() {
  static SeamSlot<ScriptAircraftOrders> slot;
  return slot;
}

}  // namespace

void ScriptAircraftOrders::SetFlyingHeight(EntityAI& entity, float height) {
  if (AirplaneAuto* const plane = AsAirplane(entity)) plane->SetFlyInHeight(height);
}

void ScriptAircraftOrders::LandAt(EntityAI& entity, int32_t airport) {
  if (AirplaneAuto* const plane = AsAirplane(entity)) plane->LandAt(airport);
}

void ScriptAircraftOrders::AssignToAirport(EntityAI& entity, int32_t airport) {
  if (AirplaneAuto* const plane = AsAirplane(entity)) plane->AssignToAirport(airport);
}

ScriptAircraftOrders& TheScriptAircraftOrders() { return OrdersSlot().Get(); }

ScriptAircraftOrders* InstallScriptAircraftOrders(ScriptAircraftOrders* orders) {
  return OrdersSlot().Install(orders);
}
