// The soldier's shots and item use: whether it may fire in its move and
// surroundings, the dry fire and the cycle of a weapon fired empty, the
// raise a fire attempt keeps, the after-shot state (fire blend, flash
// variant, the AI hearing the shot) and the three uses of the item in the
// hands. The projectile itself is made by the weapons layer's launchers,
// which also take the cartridge and make the shot heard.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>

#include "core/diagnostics.h"
#include "core/random/random_generator.h"
#include "core/time.h"
#include "entities/shot_launch.h"
#include "entities/weapon_fire_effects.h"
#include "entities/weapons_state.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/actions/man_action_steps.h"
#include "game/inventory/cartridge_list.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "network/manager/client_senders.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "objects/object_network.h"

namespace soldier_weapons_impl {
namespace {

std::atomic<int64_t> gShots{0};

const AmmoType* AmmoOf(const Cartridge& cartridge) { return dynamic_cast<const AmmoType*>(cartridge.ammo.Get()); }

}  // namespace
}  // namespace soldier_weapons_impl

// ---- the rules ---------------------------------------------------------------------------------

bool Soldier::WaterAllowsFiring(bool touchingWater, float waterDepth, bool lying) {
  if (!touchingWater) return true;
  return waterDepth <= (lying ? kLyingFireDepth : kStandingFireDepth);
}

bool Soldier::StepEmptyCycle(Muzzle& muzzle) {
  const int32_t flags = muzzle.type != nullptr ? muzzle.type->ejectType : 0;
  if ((flags & kEjectRevolving) != 0) {
    if (muzzle.reload != 0.0f && !muzzle.chamber.revolving) return false;
    if (muzzle.reload == 0.0f && !muzzle.chamber.revolving) {
      muzzle.reload = kEmptyCycleSeconds;
      muzzle.chamber.AdvanceCycle(std::max(muzzle.Rules().chamberSize, 1));
    }
    muzzle.chamber.revolving = false;
  } else if ((flags & kEjectManualRechamber) != 0) {
    muzzle.reload = Muzzle::kManualRechamber;
    muzzle.chamber.revolving = false;
  }
  return true;
}

int32_t Soldier::NextFlashVariant(int32_t previous, float (*random)()) {
  // A few draws at most: each draw differs from the previous variant with
  // a chance of two in three.
  for (int32_t draw = 0; draw < 64; ++draw) {
    const int32_t variant = std::clamp(static_cast<int32_t>(std::lround(3.0f * random() - 0.5f)), 0, 2);
    if (variant != previous) return variant;
  }
  return (previous + 1) % 3;
}

bool Soldier::ShotSetsJustFired(AmmoSimulation kind, float initSpeed) {
  switch (kind) {
    case AmmoSimulation::kShell:
    case AmmoSimulation::kIlluminating:
    case AmmoSimulation::kSmoke:
      return initSpeed >= kSlowShellSpeed;
    case AmmoSimulation::kMissile:
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      return true;
    default:
      return false;
  }
}

// ---- firing ------------------------------------------------------------------------------------

void Soldier::KeepWeaponRaised() { CurrentManActionSteps().KeepWeaponRaised(*this); }

bool Soldier::TryFire(const WeaponModePtr& mode) {
  using soldier_weapons_impl::AmmoOf;
  EntityAI* const weapon = mode.GetWeapon();
  if (!mode.IsValid() || weapon == nullptr) return false;
  TurretContextEx context;
  context.weapons = GetWeaponsState();
  context.orientation = ManState().Orientation();
  if (weapon->IsDestroyed()) {
    PlayDrySound(context, mode);
    KeepWeaponRaised();
    return false;
  }
  if (!WaterAllowsFiring(IsInWater(), waterDepth, IsLyingUpDegree())) return false;
  Muzzle* const muzzle = GetMuzzle(mode);
  MuzzleType* const muzzleType = GetMuzzleType(mode);
  if (muzzle == nullptr || muzzleType == nullptr) return false;
  const Cartridge& next = GetNextAmmo(mode);
  const bool chambered = muzzle->Rules().chamberSize > 0;
  const bool empty = chambered ? muzzle->chamber.Count() == 0 : GetMagazine(mode) == nullptr;
  const AmmoType* const ammo = AmmoOf(next);
  const bool usable = ammo != nullptr && next.value >= 0.0f && next.value < 1.0f;
  const bool weaponsDisabled = TestAnyCurrentMove([](const MoveInfoManCommon& move) { return move.disableWeapons; });
  if (empty || !usable) {
    PlayDrySound(context, mode);
    if (weaponsDisabled) {
      KeepWeaponRaised();
      return false;
    }
    if (StepEmptyCycle(*muzzle)) KeepWeaponRaised();
    return false;
  }
  // The weapons layer decides whether the muzzle may fire now (its reload,
  // chamber and magazine): a player's shot is never taken on its word.
  if (!IsReadyToFire(context, mode)) {
    if (weaponsDisabled) {
      KeepWeaponRaised();
      return false;
    }
    if (!TestDominantMove(ManState(), [](const MoveInfoMan& move) { return !move.disableWeaponsLong; })) {
      PlayFireNotPossible();
    } else {
      KeepWeaponRaised();
    }
    // The dry click is heard only where sound plays.
    return false;
  }
  if (weaponsDisabled) {
    KeepWeaponRaised();
    return false;
  }
  KeepWeaponRaised();
  ShotLaunch shot;
  if (!FireWeapon(context, mode, *ammo, shot)) return false;
  StoreFirePhase(context, *weapon);
  const MoveInfoMan* const current = ResolvedMove(ManState().movesState.primary.move);
  if (current != nullptr && current->isSuicide) {
    // The other machines hear of it before the death itself is reported.
    TellSuicide();
    CurrentManActionSteps().CommitSuicide(*this);
  }
  // The shot's bookkeeping: the cartridge, the reload and burst, and the
  // after-shot step.
  if (!mode.IsValid()) return true;
  ProcessShot(context, mode, nullptr, shot);
  return true;
}

bool Soldier::Fire(const TurretContextEx&, const WeaponModePtr& mode, Object*, bool) { return TryFire(mode); }

void Soldier::StoreFirePhase(const TurretContextEx& context, const EntityAI& weapon) {
  if (context.weapons == nullptr) return;
  const auto* const firearm = dynamic_cast<const Weapon*>(&weapon);
  if (firearm == nullptr) return;
  if (const std::optional<int32_t> phase = firearm->CurrentFirePhase()) context.weapons->mGunFirePhase = *phase;
}

void Soldier::CorrectForZeroing(const WeaponModePtr& mode, Vector3& direction) const {
  // The lift for the sight's zeroing distance; a sight without a distance
  // table lifts nothing.
  GetBallisticAimPoint(mode, 0.0f, direction);
  direction = direction.Normalized();
}

void Soldier::TellSuicide() {
  // Only a client component sends it: the dedicated server has none.
  NetworkManagerForwarding::Of(GetNetworkManager()).Send([this](ClientSenders& senders) {
    return senders.Suicide(this);
  });
}

// The round leaves the weapon once the path reached its launcher, even
// where no projectile class flies it yet: the shot is processed either way.
bool Soldier::FireWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType& ammo,
                         ShotLaunch& shot) {
  const ManVisualState& state = ManState();
  // The server's shot is the one that deals damage: it makes it and tells
  // the other machines.
  shot.forced = CurrentObjectNetwork().IsServer();
  shot.announce = shot.forced;
  switch (ammo.simulationKind) {
    case AmmoSimulation::kShell:
    case AmmoSimulation::kIlluminating:
    case AmmoSimulation::kSmoke:
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread: {
      if (!TestDominantMove(state, [](const MoveInfoMan& move) { return !move.disableWeaponsLong; })) {
        PlayFireNotPossible();
        return false;
      }
      shot.muzzle = GetMuzzlePosition(state, mode, false);
      shot.direction = GetWeaponDirection(context, mode);
      const bool bullet =
          ammo.simulationKind == AmmoSimulation::kBullet || ammo.simulationKind == AmmoSimulation::kSpread;
      // Only the world's own player aims through a sight zeroed for a
      // distance; a dedicated server has no such player.
      if (bullet && IsWorldPlayer()) CorrectForZeroing(mode, shot.direction);
      if (bullet) {
        FireBullet(context, mode, shot);
      } else {
        FireShell(context, mode, shot);
      }
      return true;
    }
    case AmmoSimulation::kMissile: {
      if (CurrentUpDegree() != static_cast<int32_t>(UpDegree::Weapon)) {
        // Outside the weapon position the launcher is raised first.
        PlayMoveQueued(MoveRequest(PrimaryMoveOf(GetActionEntry(ManAction::WeaponOn))), false);
        return false;
      }
      if (!CanFireMissile(state)) return false;
      shot.muzzle = GetMuzzlePosition(state, mode, false);
      shot.direction = GetWeaponDirection(context, mode);
      shot.launchVelocity = state.GetInvTransform().TransformDirection(shot.direction) * ammo.initSpeed;
      FireMissile(context, mode, shot);
      return true;
    }
    case AmmoSimulation::kTimeBomb:
    case AmmoSimulation::kPipeBomb:
    case AmmoSimulation::kMine: {
      // Half a metre ahead and above, dropped onto what lies below.
      const Matrix4& frame = state.Transform();
      Vector3 place = frame.position + frame.orientation.Direction() * 0.5f + Vector3(0.0f, 0.5f, 0.0f);
      if (Landscape* const landscape = ServerLandscape()) {
        place.y = landscape->RoadSurfaceY(place, nullptr, nullptr, nullptr, 0, nullptr, this);
      }
      shot.muzzle = state.GetInvTransform().TransformPoint(place);
      shot.direction = frame.orientation.Direction();
      const bool pipeBomb = ammo.simulationKind == AmmoSimulation::kPipeBomb;
      if (pipeBomb && !CanPlacePipeBomb()) return false;
      const bool placed = FireShell(context, mode, shot);
      if (placed && pipeBomb && context.weapons != nullptr) {
        // The charge is remembered for touching off.
        Object* const charge = context.weapons->lastShot.Get();
        if (charge != nullptr && charge->IsKindOf(NetworkObjectKind::Entity)) AddPipeBomb(*static_cast<Entity*>(charge));
      }
      return true;
    }
    case AmmoSimulation::kNone:
    case AmmoSimulation::kStroke:
      return false;
    default:
      ErrF("%s", "Unknown ammo used.");
      return false;
  }
}

bool Soldier::OnFired(const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo, Object* target,
                      const ShotLaunch* remote) {
  if (ammo == nullptr) return false;
  OnFired(mode, ammo);
  return Man::OnFired(context, mode, ammo, target, remote);
}

bool Soldier::OnFired(const WeaponModePtr& mode, const AmmoType* ammo) {
  if (ammo == nullptr) return false;
  // The shot's noise for the AI is the weapons layer's after-shot step.
  soldier_weapons_impl::gShots.fetch_add(1, std::memory_order_relaxed);
  if (ShotSetsJustFired(ammo->simulationKind, ammo->initSpeed)) MarkFired();
  if (ammo->simulationKind == AmmoSimulation::kBullet || ammo->simulationKind == AmmoSimulation::kSpread) {
    lastShotTime = GlobalGameTime;
    flashVariant = NextFlashVariant(flashVariant, [] { return RandomFloat(); });
    StartFireEffects(mode);
  }
  return true;
}

void Soldier::StartFireEffects(const WeaponModePtr& mode) {
  WeaponsState* const weapons = GetWeaponsState();
  if (weapons == nullptr || weapons->fireEffects == nullptr) return;
  // A shot without a weapon type smokes and flashes as a plain rifle.
  float smokeSeconds = 0.1f;
  float lightSeconds = 0.05f;
  float lightIntensity = 0.012f;
  if (const WeaponType* const type = GetWeaponType(mode)) {
    smokeSeconds = type->FireSmokeDuration();
    lightSeconds = type->FireLightDuration();
    lightIntensity = type->FireLightIntensity();
  }
  weapons->fireEffects->StartAfterShot(smokeSeconds, lightSeconds, lightIntensity, false);
}

void Soldier::SimulateFireEffects(float deltaT) {
  WeaponsState* const weapons = GetWeaponsState();
  if (weapons == nullptr || weapons->fireEffects == nullptr || !weapons->fireEffects->IsActive()) return;
  Vector3 muzzle;
  Vector3 direction;
  if (!GetMuzzleWorld(muzzle, direction)) muzzle = CurrentState().Position();
  weapons->fireEffects->Simulate(muzzle, CurrentState().Speed(), deltaT);
}

int64_t Soldier::ShotsFired() { return soldier_weapons_impl::gShots.load(std::memory_order_relaxed); }

// ---- item use ----------------------------------------------------------------------------------

bool Soldier::UseItemInHands(int32_t kind, float seconds) {
  EntityAI* const item = GetEntityInHands();
  if (item == nullptr || !CurrentObjectNetwork().IsServer()) return false;
  // The seconds come from the client: held to an hour.
  const float held = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, kMaxUseSeconds) : 0.0f;
  switch (kind) {
    case kSingleUse: item->CallByName("OnSingleUse"); return true;
    case kContinuousStart: item->CallByName("OnContinuousStart"); return true;
    case kContinuousCancel: item->CallByName("OnContinuousCancel", {held}); return true;
    default: return false;
  }
}
