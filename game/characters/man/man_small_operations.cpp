// The short operations the larger steps of a character call: its visible
// size, the pipe-bomb trigger, the head's wound index, the contact state a
// refused step restores, and a few answers about its state.

#include <algorithm>
#include <limits>

#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "game/characters/man/man_voice_relay.h"

namespace man_small_operations {
namespace {

// A bomb is set off within 300 m.
constexpr float kTouchOffRangeSquared = 90000.0f;
constexpr float kHeadHeavyWound = 0.9f;
constexpr float kHeadLightWound = 0.45f;

ManPipeBombs gNoPipeBombs;
ManPipeBombs* gPipeBombs = &gNoPipeBombs;

}  // namespace
}  // namespace man_small_operations

ManPipeBombs& CurrentManPipeBombs() { return *man_small_operations::gPipeBombs; }

ManPipeBombs* InstallManPipeBombs(ManPipeBombs* bombs) {
  ManPipeBombs* const previous = man_small_operations::gPipeBombs;
  man_small_operations::gPipeBombs = bombs != nullptr ? bombs : &man_small_operations::gNoPipeBombs;
  return previous == &man_small_operations::gNoPipeBombs ? nullptr : previous;
}

float Man::VisibleSize(const ObjectVisualState& state) const {
  const float blended = BlendMoveMember(ManState(), &MoveInfoMan::visibleSize, 1.0f);
  return EntityAIFull::VisibleSize(state) * blended * std::max(0.0f, 1.0f - hideBody);
}

void Man::TouchOffPipeBombs() {
  const ManPipeBombs& bombs = CurrentManPipeBombs();
  const Vector3 here = ManState().Position();
  AutoArray<Ref<EntityAI>> kept;
  for (const Ref<EntityAI>& entry : pipeBombs) {
    EntityAI* const bomb = entry.Get();
    if (bomb == nullptr || bomb->IsMarkedDeleted() || !bombs.IsPipeBomb(*bomb)) continue;
    // A bomb someone else placed is never set off from here.
    if (bombs.PlacedBy(*bomb) != this) continue;
    if ((bomb->GetVisualState().Position() - here).SquaredSize() <= man_small_operations::kTouchOffRangeSquared) {
      CurrentManPipeBombs().Trigger(*bomb);
      continue;
    }
    kept.Add(entry);
  }
  pipeBombs = std::move(kept);
}

int32_t Man::HeadWoundIndex(float headDamage, int32_t bloodSetting) {
  if (bloodSetting > 1 && headDamage >= man_small_operations::kHeadHeavyWound) return 2;
  return headDamage >= man_small_operations::kHeadLightWound ? 1 : 0;
}

bool Man::CanUseActions() const {
  const PersonBrain* const unit = AIUnit();
  if (unit == nullptr || unit->lifeState != static_cast<int32_t>(LifeState::Alive)) return false;
  if (!ActionsPermitted() || IsActionBusy()) return false;
  return Person::CanUseActions();
}

bool Man::UsesInternalLODInVehicles() const { return Type().useInternalLODInVehicles; }

void Man::SetExternalTimeStep(bool on) {
  externalTimeStep = on;
  // The dedicated server's sound scene is the dummy one, whose clock reads 0.
  externalClockSeq = 0;
}

void Man::RestoreGroundContact() {
  ManVisualState& state = ManState();
  state.legsTransform = legsTransformSaved;
  hideBody = hideBodySaved;
  waterDepth = waterDepthSaved;
  SetLandContact(touchingGroundSaved);
  SetWaterContact(touchingWaterSaved);
  surfaceName = surfaceNameSaved;
  state.SetSpeed(speedSaved);
  safeCollisionActive = safeCollisionActiveSaved;
  state.SetAcceleration(Vector3());
  const MoveState& moves = state.movesState;
  if (moves.primary.move != lastPrimaryState.primary.move || moves.primaryFactor != lastPrimaryState.primaryFactor ||
      moves.blendProgress != lastPrimaryState.blendProgress) {
    potentialCheckResult = kNoPotentialResult;
  }
}

bool Man::NeedsVoicePosition() const {
  if (radioSentence || voiceActive != nullptr) return true;
  if (HasPlayerId()) return !IsWorldPlayer();
  return IsWorldPlayer();
}

void Man::UpdateJoinedRegistration() {
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  const bool lit = !IsDestroyed() && (IsWeaponLightOn(mode) || IsIRLaserOn(mode) || lightSource);
  if (lit) {
    RegisterFrameListener();
    joinedRegistered = true;
    return;
  }
  UnregisterFrameListener();
  joinedRegistered = false;
  lightSource = nullptr;
  lightWanted = false;
  irWanted = false;
}

void Man::SetIRLaser(bool on) {
  irWanted = on;
  UpdateJoinedRegistration();
}

namespace man_small_operations {
namespace {

ManVoiceRelay gNoVoiceRelay;
ManVoiceRelay* gVoiceRelay = &gNoVoiceRelay;

}  // namespace
}  // namespace man_small_operations

ManVoiceRelay& CurrentManVoiceRelay() { return *man_small_operations::gVoiceRelay; }

ManVoiceRelay* InstallManVoiceRelay(ManVoiceRelay* relay) {
  ManVoiceRelay* const previous = man_small_operations::gVoiceRelay;
  man_small_operations::gVoiceRelay = relay != nullptr ? relay : &man_small_operations::gNoVoiceRelay;
  return previous == &man_small_operations::gNoVoiceRelay ? nullptr : previous;
}

void Man::UpdateVoicePosition(const Vector3& position, const Vector3& speed) {
  if (!HasPlayerId() || IsWorldPlayer()) return;
  const PersonBrain* const unit = AIUnit();
  // A dead player's voice is heard from nowhere.
  if (unit == nullptr || unit->lifeState == static_cast<int32_t>(LifeState::Dead)) {
    const float lowest = -std::numeric_limits<float>::max();
    CurrentManVoiceRelay().SetVoicePosition(RemotePlayer(), Vector3(lowest, lowest, lowest), speed);
    return;
  }
  CurrentManVoiceRelay().SetVoicePosition(RemotePlayer(), position, speed);
}
