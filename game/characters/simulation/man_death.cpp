// A character's death and its coming back: the damage setter with the
// resurrection, the destruction check (head and body hit points), the
// destruction switch and the scream a damaged hit point gives.

#include <atomic>
#include <limits>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_voice_relay.h"
#include "game/characters/simulation/man_world_steps.h"
#include "game/weapons/shot_factory.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/sound_scene.h"
#include "src/physics/physics_character_ctrl.h"

namespace man_death {
namespace {

// A hit point this damaged kills, and keeps a head from screaming.
constexpr float kFatalHitPoint = 0.9f;
constexpr float kScreamPause = 3.0f;
// The lock a dead body's inventory is held by while alive.
constexpr uint32_t kLivingLock = 1;

ManWorldSteps& WorldStepsStandIn() {
  static ManWorldSteps standIn;
  return standIn;
}
std::atomic<ManWorldSteps*> gWorldSteps{nullptr};

bool UnitCanAct(const PersonBrain* unit) {
  return unit != nullptr && unit->lifeState < 4 && unit->lifeState != static_cast<int32_t>(LifeState::Dead);
}

// The first entry the draw is no longer above 0 at; the last when the
// weights are used up; null for an empty list.
const WeightedSound* PickWeighted(const WeightedSoundList& list, float draw) {
  if (list.Size() == 0) return nullptr;
  for (const WeightedSound& entry : list) {
    draw -= entry.probability;
    if (draw <= 0.0f) return &entry;
  }
  return &list[list.Size() - 1];
}

}  // namespace
}  // namespace man_death

// The dead player's voice goes where nobody hears it: the relay is the one
// the living character's voice positions go through.
void ManWorldSteps::NotifyPlayerDied(int32_t player, const Vector3& position, const Vector3& speed) {
  CurrentManVoiceRelay().SetVoicePosition(player, position, speed);
}
void ManWorldSteps::StartRagdoll(Man& man) { man.StartRagdoll(); }
// A thrown or placed projectile is the character's own: no weapon mode, no
// target, and this copy deals the damage.
Ref<Entity> ManWorldSteps::CreateShot(const AmmoType& ammo, Man& owner) {
  return MakeShotOfAmmo(&owner, ammo, nullptr, nullptr, true);
}
void ManWorldSteps::AddShotToWorld(Entity& shot, bool fast) {
  CurrentEntityWorld().AddNetworkEntity(shot, fast ? EntityWorldList::FastVehicles : EntityWorldList::Vehicles);
  NetworkManagerForwarding::Of(GetNetworkManager()).CreateObjectClass(&shot);
}

ManWorldSteps& CurrentManWorldSteps() {
  ManWorldSteps* const steps = man_death::gWorldSteps.load(std::memory_order_acquire);
  return steps != nullptr ? *steps : man_death::WorldStepsStandIn();
}

ManWorldSteps* InstallManWorldSteps(ManWorldSteps* steps) {
  return man_death::gWorldSteps.exchange(steps, std::memory_order_acq_rel);
}

void Man::SetDamage(float value, bool local) {
  const bool wasDead = DeadFlag();
  // The base raises the dead flag itself: here the destruction check makes
  // that transition (with the ragdoll and the controller), and a repair
  // below 1 lowers the flag before the check decides again.
  EntityAI::SetDamage(value, local);
  SetDead(wasDead && GetDamage() >= 1.0f);
  CheckDestroyed();
  if (wasDead && !DeadFlag()) {
    if (PersonBrain* const unit = Brain()) {
      unit->lifeState = static_cast<int32_t>(LifeState::Alive);
      SwitchToAction(0.0f, -1);
    } else {
      LstF("Cannot resurrect %s", GetDebugName());
      SetDestroyed(true);
    }
  }
  if (DeadFlag()) UnlockInventory(man_death::kLivingLock);
}

void Man::OnDamaged() {
  Person::OnDamaged();
  CheckDestroyed();
}

void Man::CheckDestroyed() {
  if (!DeadFlag()) {
    const ManType& type = Type();
    const bool dies = GetDamage() >= 1.0f || GetHitPointDamage(type.hitHeadIndex) > man_death::kFatalHitPoint ||
                      GetHitPointDamage(type.hitBodyIndex) > man_death::kFatalHitPoint;
    if (dies) {
      SetDestroyed(true);
      if (HasPlayerId()) {
        constexpr float kLowest = std::numeric_limits<float>::lowest();
        CurrentManWorldSteps().NotifyPlayerDied(RemotePlayer(), Vector3(kLowest, kLowest, kLowest), Vector3());
      }
    }
  }
  if (DeadFlag()) turnSpeedWanted = 0.0f;
}

void Man::SetDestroyed(bool destroyed) {
  const bool dies = !DeadFlag() && destroyed;
  if (dies) {
    if (NetworkObject* const locked = LockedInHands()) UnlockInHands(locked);
    CurrentManWorldSteps().StartRagdoll(*this);
    ReleaseCharacterController();
  }
  SetDead(destroyed);
  if (dies) {
    // The unit dies with its body (its state goes out at once) and the
    // death move plays.
    const Ref<Man> kept(this);
    ReportKilled(LastDamageSource());
    const ActionMapEntry death = GetActionEntry(ManAction::Die);
    QueueMove(death, Ref<ActionContextBase>(), false);
    // A move with no way to the death move switches to it at once.
    const bool reached = movesLayer.GetLastQueuedMove() == death.move ||
                         ManState().movesState.primary.move == death.move;
    if (death.move != -1 && death.secondary == 0 && !reached) SwitchMove(death, Ref<ActionContextBase>(), false);
  }
}

void Man::ReleaseCharacterController() {
  if (characterController == nullptr) return;
  characterController->Destroy();
  characterController = nullptr;
  controllerGeometry = nullptr;
}

void Man::OnHitPointDamaged(int32_t hitPoint) {
  if (man_death::UnitCanAct(Brain())) PlayHitScream();
  Person::OnHitPointDamaged(hitPoint);
}

void Man::PlayHitScream() {
  const HitDamageSounds* const set = HitSoundSet();
  if (set == nullptr || GetHitPointDamage(Type().hitHeadIndex) > man_death::kFatalHitPoint) return;
  const Time now = CurrentEntityWorld().GetGameTime();
  if (whenScreamed != kTimeNever && whenScreamed <= now && now.Diff(whenScreamed) <= man_death::kScreamPause) return;
  const WeightedSound* const sound = man_death::PickWeighted(set->probabilities, RandomFloat());
  if (sound == nullptr) return;
  whenScreamed = now;
  SoundStart start;
  start.name = sound->pars.name.CStr();
  start.owner = this;
  start.position = ManState().Position();
  start.velocity = ManState().Speed();
  start.frequency = (0.95f + 0.1f * RandomFloat()) * sound->pars.frequency;
  start.volume = (UnitInVehicle() ? 0.2f : 1.0f) * sound->pars.volume;
  start.distance = sound->pars.distance;
  // A one-shot scream plays to its end on its own.
  static_cast<void>(CurrentSoundScene().Play(start));
}
