/*
 * Keeps a single process-wide slot for the aircraft orders, built on first use, which the getter
 * and the installer share.
 */
#include "exprscript/commands/handlers/aircraft_orders.h"

#include "exprscript/commands/values/seam_slot.h"

namespace {

SeamSlot<ScriptAircraftOrders>& OrdersSlot() {
  static SeamSlot<ScriptAircraftOrders> slot;
  return slot;
}

}  // namespace

ScriptAircraftOrders& TheScriptAircraftOrders() { return OrdersSlot().Get(); }

ScriptAircraftOrders* InstallScriptAircraftOrders(ScriptAircraftOrders* orders) {
  return OrdersSlot().Install(orders);
}
