/*
 * Chooses the aim helper for a soldier through a replaceable, process-wide maker function.
 */
#include "game/characters/soldier/soldier_aim_helper.h"

#include <atomic>

#include "game/characters/soldier/soldier_aim_assist.h"

namespace soldier_aim_helper_impl {
namespace {

std::atomic<SoldierAimHelperMaker> gAimHelperMaker{nullptr};

}  // namespace
}  // namespace soldier_aim_helper_impl

std::unique_ptr<SoldierAimHelper> MakeSoldierAimHelper(Soldier& owner) {
  const SoldierAimHelperMaker maker = soldier_aim_helper_impl::gAimHelperMaker.load(std::memory_order_acquire);
  std::unique_ptr<SoldierAimHelper> helper = maker != nullptr ? maker(owner) : nullptr;
  // A maker may decline a soldier by returning null. That soldier then gets the aim assistance,
  // just as when no maker is installed, so the result is never null.
  if (helper != nullptr) return helper;
  return std::make_unique<SoldierAimAssist>(owner);
}

SoldierAimHelperMaker InstallSoldierAimHelperMaker(SoldierAimHelperMaker maker) {
  return soldier_aim_helper_impl::gAimHelperMaker.exchange(maker, std::memory_order_acq_rel);
}
