// The player character's default-action use of the item in its hands, its
// hands hooks and what a hands change does to its animation set.

#include "game/characters/actions/context_weapon_steps.h"
#include "game/characters/player/vorn_player.h"

namespace vorn_player_use_impl {
namespace {

VornPlayerInputOptions& StandInInputOptions() {
  static VornPlayerInputOptions defaults;
  return defaults;
}

VornPlayerInputOptions* installedInputOptions = nullptr;

}  // namespace
}  // namespace vorn_player_use_impl

VornPlayerInputOptions& CurrentVornPlayerInputOptions() {
  VornPlayerInputOptions* const installed = vorn_player_use_impl::installedInputOptions;
  return installed != nullptr ? *installed : vorn_player_use_impl::StandInInputOptions();
}

void InstallVornPlayerInputOptions(VornPlayerInputOptions* options) {
  vorn_player_use_impl::installedInputOptions = options;
}

bool VornPlayer::ProcessUseInput() {
  // Only the machine that steps the player's input uses its items.
  if (!IsLocal() || IsDead()) return false;
  MeleeAttackHit();
  const PersonBrain* const brain = Brain();
  if (brain == nullptr || brain->lifeState != static_cast<int32_t>(LifeState::Alive) || brain->captive > 0) return false;

  const bool pressed = input_.IsDefaultAction();
  // A use starts with a fresh press: an action held since the weapon was
  // lowered is no press.
  const bool freshPress = pressed && !useHeldBefore_;
  useHeldBefore_ = pressed;
  const bool raised = input_.IsWeaponRaised();
  const WeaponModePtr mode = CurrentContextWeaponSteps().CurrentMode(*this);
  const bool weapon = mode.IsValid() && CurrentContextWeaponSteps().HasMuzzleType(mode);
  switch (useState_) {
    case kUseIdle:
      // A weapon fires with the default action; it is no use.
      if (!freshPress || raised || weapon) return false;
      useState_ = kUsePressed;
      usePressed_ = GlobalGameTime;
      return true;
    case kUsePressed: {
      if (!pressed) {
        DispatchUse(kSingleUse, 0.0f);
        useState_ = kUseSingleDone;
        return true;
      }
      const float hold = static_cast<float>(CurrentVornPlayerInputOptions().UseHoldMs()) * 0.001f;
      if (GlobalGameTime.Diff(usePressed_) >= hold) {
        DispatchUse(kContinuousStart, 0.0f);
        useState_ = kUseHoldStarted;
      }
      return true;
    }
    case kUseSingleDone:
      if (!pressed) useState_ = kUseIdle;
      return true;
    case kUseHoldStarted:
      if (!pressed) {
        useState_ = kUseIdle;
        DispatchUse(kContinuousCancel, GlobalGameTime.Diff(usePressed_));
      }
      return true;
    default:
      return false;
  }
}

void VornPlayer::DispatchUse(int32_t kind, float seconds) { UseItemInHands(kind, seconds); }

bool VornPlayer::AddEntityInHands(EntityAI* entity) {
  const bool taken = HumanTemp::AddEntityInHands(entity);
  itemAccessor_->MarkHandsChanged();
  return taken;
}

void VornPlayer::SetItemToHands(EntityAI* item) {
  HumanTemp::SetItemToHands(item);
  itemAccessor_->MarkHandsChanged();
}

const HumanItemBehaviourEntry* VornPlayer::TakeChangedItemBehaviour() {
  handsChangedThisStep_ = itemAccessor_->HasHandsChanged() && itemAccessor_->UpdateHands();
  return handsChangedThisStep_ ? itemAccessor_->GetProfile() : nullptr;
}
