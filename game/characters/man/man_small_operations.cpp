// The short operations the larger steps of a character call: its visible
// size, the pipe-bomb trigger, the head's wound index, the contact state a
// refused step restores, and a few answers about its state.

#include <algorithm>
#include <limits>

#include "core/diagnostics.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_pipe_bombs.h"
#include "game/characters/man/man_type.h"
#include "game/characters/man/man_voice_relay.h"
#include "game/weapons/pipe_bomb.h"

namespace man_small_operations {
namespace {

// A bomb is set off within 300 m.
constexpr float kTouchOffRangeSquared = 90000.0f;
// The same two values as kHeadHeavy and kHeadLight of the wound textures; if only one pair
// changed, the separate head and the body's head section would show different wounds for the same
// damage.
constexpr float kHeadHeavyWound = 0.9f;
constexpr float kHeadLightWound = 0.45f;

// Despite its name this is a working default: the base class answers by casting the entity to a
// PipeBomb.
ManPipeBombs gNoPipeBombs;
ManPipeBombs* gPipeBombs = &gNoPipeBombs;

}  // namespace
}  // namespace man_small_operations

bool ManPipeBombs::IsPipeBomb(const Entity& entity) const { return CastToPipeBomb(&entity) != nullptr; }

// An entity that is no pipe bomb gives null, the same answer as a bomb without a parent.
const Object* ManPipeBombs::PlacedBy(const Entity& bomb) const {
  const PipeBomb* const pipeBomb = CastToPipeBomb(&bomb);
  return pipeBomb != nullptr ? pipeBomb->Parent() : nullptr;
}

void ManPipeBombs::Trigger(Entity& bomb) {
  if (PipeBomb* const pipeBomb = CastToPipeBomb(&bomb)) pipeBomb->Trigger();
}

ManPipeBombs& CurrentManPipeBombs() { return *man_small_operations::gPipeBombs; }

// The caller keeps ownership, and the default is reported as null, so the result can be passed
// straight back to undo the installation.
ManPipeBombs* InstallManPipeBombs(ManPipeBombs* bombs) {
  ManPipeBombs* const previous = man_small_operations::gPipeBombs;
  man_small_operations::gPipeBombs = bombs != nullptr ? bombs : &man_small_operations::gNoPipeBombs;
  return previous == &man_small_operations::gNoPipeBombs ? nullptr : previous;
}

float Man::VisibleSize(const ObjectVisualState& state) const {
  const float blended = BlendMoveMember(ManState(), &MoveInfoMan::visibleSize, 1.0f);
  return EntityAIFull::VisibleSize(state) * blended * std::max(0.0f, 1.0f - hideBody);
}

// Builds a new list that keeps just this character's own bombs out of range. Those set off,
// deleted, placed by someone else or no pipe bombs at all drop out when the list is replaced at
// the end.
void Man::TouchOffPipeBombs() {
  const ManPipeBombs& bombs = CurrentManPipeBombs();
  const Vector3 here = ManState().Position();
  AutoArray<Ref<Entity>> kept;
  for (const Ref<Entity>& entry : pipeBombs) {
    Entity* const bomb = entry.Get();
    if (bomb == nullptr || bomb->IsMarkedDeleted() || !bombs.IsPipeBomb(*bomb)) continue;
    // A bomb someone else placed is never set off from here.
    if (bombs.PlacedBy(*bomb) != this) continue;
    // Squared distances spare the root: a bomb 200 m away gives 40000 and goes off, one at 400 m
    // gives 160000 and stays listed.
    if ((bomb->GetVisualState().Position() - here).SquaredSize() <= man_small_operations::kTouchOffRangeSquared) {
      CurrentManPipeBombs().Trigger(*bomb);
      continue;
    }
    kept.Add(entry);
  }
  pipeBombs = std::move(kept);
}

bool Man::CanPlacePipeBomb() const {
  if (pipeBombs.Size() < kMaxPipeBombs) return true;
  LstFThrottled(10.0f, "%s: a further pipe bomb refused, %d are placed", GetDebugName(), pipeBombs.Size());
  return false;
}

// A refusal leaves both the list and canTouchOff as they were.
bool Man::AddPipeBomb(Entity& bomb) {
  if (!CanPlacePipeBomb()) return false;
  pipeBombs.Add(Ref<Entity>(&bomb));
  canTouchOff = true;
  return true;
}

// Ownership here means being on the list, compared by address; who placed the bomb is a separate
// question that TouchOffPipeBombs puts to PlacedBy.
bool Man::OwnsPipeBomb(const Entity& bomb) const {
  for (const Ref<Entity>& entry : pipeBombs) {
    if (entry.Get() == &bomb) return true;
  }
  return false;
}

void Man::RemovePipeBomb(const Entity& bomb) {
  for (int32_t i = 0; i < pipeBombs.Size(); ++i) {
    if (pipeBombs[i].Get() == &bomb) {
      pipeBombs.Delete(i);
      // Leaving at once matters, as the deletion changes the indices the loop runs on.
      return;
    }
  }
}

bool Man::CanDeactivateMines() const { return Type().canDeactivateMines; }

// No further ability of its own: whoever deactivates mines deactivates
// other explosives too.
bool Man::CanDeactivateExplosives() const { return Type().canDeactivateMines; }

// Damage 0.95 gives 2 at a setting of 2 but 1 at a setting of 1. CreateHeadObject stores the
// result in the head it builds.
int32_t Man::HeadWoundIndex(float headDamage, int32_t bloodSetting) {
  if (bloodSetting > 1 && headDamage >= man_small_operations::kHeadHeavyWound) return 2;
  return headDamage >= man_small_operations::kHeadLightWound ? 1 : 0;
}

bool Man::CanUseActions() const {
  const PersonBrain* const unit = AIUnit();
  // Any life state other than Alive refuses, not just Dead, and so does a character without a
  // brain.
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
  // Acceleration has no saved counterpart, so it restarts from zero.
  state.SetAcceleration(Vector3());
  const MoveState& moves = state.movesState;
  // The stored check result holds only for the moves it was made with. The factors are compared
  // exactly, so even a tiny difference from lastPrimaryState discards it.
  if (moves.primary.move != lastPrimaryState.primary.move || moves.primaryFactor != lastPrimaryState.primaryFactor ||
      moves.blendProgress != lastPrimaryState.blendProgress) {
    potentialCheckResult = kNoPotentialResult;
  }
}

// A radio sentence or an active voice is enough by itself. Otherwise a character with a player id
// needs the position unless it is the world's player, and one without an id only if it is.
bool Man::NeedsVoicePosition() const {
  if (radioSentence || voiceActive != nullptr) return true;
  if (HasPlayerId()) return !IsWorldPlayer();
  return IsWorldPlayer();
}

void Man::UpdateJoinedRegistration() {
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  // A light source still held counts as lit even when the weapon's light and laser are off.
  const bool lit = !IsDestroyed() && (IsWeaponLightOn(mode) || IsIRLaserOn(mode) || lightSource);
  if (lit) {
    RegisterFrameListener();
    joinedRegistered = true;
    return;
  }
  // Reached when nothing shines or the character is destroyed. A destroyed one thus loses its
  // light and both wishes even if the weapon's switches are still on.
  UnregisterFrameListener();
  joinedRegistered = false;
  lightSource = nullptr;
  lightWanted = false;
  irWanted = false;
}

void Man::SetIRLaser(bool on) {
  irWanted = on;
  // The beam is updated before the registration, because the next call may end the frame
  // listening.
  if (!on) UpdateIRLaserBeam();
  UpdateJoinedRegistration();
}

namespace man_small_operations {
namespace {

ManVoiceRelay gNoVoiceRelay;
ManVoiceRelay* gVoiceRelay = &gNoVoiceRelay;

}  // namespace
}  // namespace man_small_operations

ManVoiceRelay& CurrentManVoiceRelay() { return *man_small_operations::gVoiceRelay; }

// Follows the same contract as InstallManPipeBombs: no ownership is taken, null selects the
// default, and null is returned when the default was active.
ManVoiceRelay* InstallManVoiceRelay(ManVoiceRelay* relay) {
  ManVoiceRelay* const previous = man_small_operations::gVoiceRelay;
  man_small_operations::gVoiceRelay = relay != nullptr ? relay : &man_small_operations::gNoVoiceRelay;
  return previous == &man_small_operations::gNoVoiceRelay ? nullptr : previous;
}

// Serves other players' characters only; one without a player id, or the world's own player, sends
// nothing.
void Man::UpdateVoicePosition(const Vector3& position, const Vector3& speed) {
  if (!HasPlayerId() || IsWorldPlayer()) return;
  const PersonBrain* const unit = AIUnit();
  // A dead player's voice is heard from nowhere.
  if (unit == nullptr || unit->lifeState == static_cast<int32_t>(LifeState::Dead)) {
    // The negated maximum is the lowest finite float. min() would be the smallest positive normal
    // value, a point practically at the origin.
    const float lowest = -std::numeric_limits<float>::max();
    CurrentManVoiceRelay().SetVoicePosition(RemotePlayer(), Vector3(lowest, lowest, lowest), speed);
    return;
  }
  CurrentManVoiceRelay().SetVoicePosition(RemotePlayer(), position, speed);
}
