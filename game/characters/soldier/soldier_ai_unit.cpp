/*
 * Keeps two process-wide hooks for soldier control, an AI unit and a world, each behind an atomic
 * pointer. The Current functions read the pointer and fall back to a static default when it is
 * null, so callers use the reference without a check. The Install functions swap the pointer and
 * hand back the previous one.
 */
#include "game/characters/soldier/soldier_ai_unit.h"

#include <atomic>

#include "core/diagnostics.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"

namespace soldier_ai_unit_impl {
namespace {

class NullSoldierAIUnit final : public SoldierAIUnit {
 public:
  bool LeadsSoldier(const Soldier&) const override {
    Report();
    return false;
  }
  bool HasVehicleControl(const Soldier&) const override {
    Report();
    return false;
  }
  bool SitsInVehicle(const Soldier&) const override {
    Report();
    return false;
  }

 private:
  // The load spares later calls the atomic write, and the exchange lets exactly one of several
  // threads that get past the load write the line. The three queries share this one flag.
  void Report() const {
    // Asked for every player's step: only the first asks for the write.
    if (!reported_.load(std::memory_order_relaxed) && !reported_.exchange(true)) LstF("Soldier AI unit: not present, no unit leads a soldier");
  }
  mutable std::atomic<bool> reported_{false};
};

NullSoldierAIUnit gNullUnit;
SoldierWorld gPlainWorld;
std::atomic<SoldierAIUnit*> gUnit{nullptr};
std::atomic<SoldierWorld*> gWorld{nullptr};

}  // namespace
}  // namespace soldier_ai_unit_impl

InputInterface& SoldierWorld::PlayerInput(int32_t player) const {
  return NetworkManagerForwarding::Of(GetNetworkManager()).GetPlayerInput(player);
}

SoldierAIUnit& CurrentSoldierAIUnit() {
  SoldierAIUnit* const unit = soldier_ai_unit_impl::gUnit.load(std::memory_order_acquire);
  return unit != nullptr ? *unit : soldier_ai_unit_impl::gNullUnit;
}

SoldierWorld& CurrentSoldierWorld() {
  SoldierWorld* const world = soldier_ai_unit_impl::gWorld.load(std::memory_order_acquire);
  return world != nullptr ? *world : soldier_ai_unit_impl::gPlainWorld;
}

// Nothing is deleted here, so whoever installs a unit keeps it alive while it can be used. A
// reference taken before the swap still points to the old unit.
SoldierAIUnit* InstallSoldierAIUnit(SoldierAIUnit* unit) {
  return soldier_ai_unit_impl::gUnit.exchange(unit, std::memory_order_acq_rel);
}

SoldierWorld* InstallSoldierWorld(SoldierWorld* world) {
  return soldier_ai_unit_impl::gWorld.exchange(world, std::memory_order_acq_rel);
}
