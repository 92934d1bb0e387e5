#include "game/characters/soldier/soldier_aim_helper.h"

#include <atomic>

#include "core/diagnostics.h"

namespace soldier_aim_helper_impl {
namespace {

std::atomic<SoldierAimHelperMaker> gAimHelperMaker{nullptr};
std::atomic<bool> gNeutralArmReported{false};

}  // namespace
}  // namespace soldier_aim_helper_impl

void SoldierAimHelper::Arm(const WeaponModePtr&) {
  if (!soldier_aim_helper_impl::gNeutralArmReported.exchange(true)) {
    LstF("Soldier aim helper: not present, the aim is left as the player gives it");
  }
}

std::unique_ptr<SoldierAimHelper> MakeSoldierAimHelper(Soldier& owner) {
  const SoldierAimHelperMaker maker = soldier_aim_helper_impl::gAimHelperMaker.load(std::memory_order_acquire);
  std::unique_ptr<SoldierAimHelper> helper = maker != nullptr ? maker(owner) : nullptr;
  return helper != nullptr ? std::move(helper) : std::make_unique<SoldierAimHelper>();
}

SoldierAimHelperMaker InstallSoldierAimHelperMaker(SoldierAimHelperMaker maker) {
  return soldier_aim_helper_impl::gAimHelperMaker.exchange(maker, std::memory_order_acq_rel);
}
