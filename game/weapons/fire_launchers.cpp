/*
 * Launches projectiles and plays out what follows a shot. LaunchByAmmo picks the shooter's fire
 * method by simulation kind; LaunchShot creates the projectile, gives it place, spread and speed
 * and adds it to the world, unless ControlsShot leaves the shot to another machine. ShotFired
 * handles sound, visibility, recoil, script events, camera shake and AI noise. It passes on the
 * lastShot link that LaunchShot stores in the weapons state, so the launch has to come first. The
 * camera shake receiver is a replaceable global with a silent fallback.
 */
#include "game/weapons/fire_launchers.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/math/matrix4.h"
#include "core/random/random_generator.h"
#include "entities/ai_noise.h"
#include "entities/entity_ai.h"
#include "entities/entity_events.h"
#include "entities/entity_object_values.h"
#include "entities/entity_world.h"
#include "entities/person.h"
#include "entities/weapons_state.h"
#include "exprscript/game_value.h"
#include "game/inventory/magazine.h"
#include "game/inventory/magazine_type.h"
#include "game/inventory/item_suppressor.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/fire_sound_state.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/shot.h"
#include "game/weapons/shot_factory.h"
#include "game/weapons/weapon.h"
#include "game/weapons/weapon_mode_type.h"
#include "game/weapons/weapon_type.h"
#include "game/weapons/weapons_state_ops.h"
#include "landscape/landscape.h"
#include "landscape/object_list.h"
#include "network/manager/manager_forwarding.h"
#include "network/manager/network_manager.h"
#include "network/messages/network_object.h"

namespace fire_launchers_impl {
namespace {

constexpr int32_t kEventFired = 5;
constexpr int32_t kEventFiredNear = 6;
// Caps what AIDispersionFactor takes in: with a coefficient of 1 the factor ends at 999 * 0.25 + 1
// = 250.75.
constexpr float kMaxInverseAbility = 1000.0f;
// DispersionOffsets depends on this being 4: its halving and its subtraction of 1 centre the sum
// of four draws on zero. Another count needs other constants there.
constexpr int32_t kDispersionPairs = 4;

// Stands in while no receiver is installed, so callers of TheCameraShakeEvents need no null test.
CameraShakeEvents& SilentShake() {
  static CameraShakeEvents silent;
  return silent;
}
std::atomic<CameraShakeEvents*> gShake{nullptr};

const char* ClassNameOf(const ParamEntryPtr& cls) { return cls ? cls->GetName().CStr() : ""; }

// Null becomes an empty string, so an event's arguments keep their number and positions.
GameValue Text(const char* text) { return GameValue(RString(text != nullptr ? text : "")); }

// The names the two events share: weapon, muzzle, mode and ammunition.
struct ShotNames {
  const char* weapon = "";
  const char* muzzle = "";
  const char* mode = "";
  const char* ammo = "";
  const char* magazine = "";
};

// Each name is looked up on its own: a missing weapon, muzzle, mode, ammunition or magazine leaves
// its text empty and the others still stand.
ShotNames NamesOf(const WeaponModePtr& mode, const AmmoType* ammo) {
  ShotNames names;
  if (const WeaponType* const weapon = GetWeaponType(mode)) names.weapon = weapon->GetClassName().CStr();
  if (const MuzzleType* const muzzle = GetMuzzleType(mode)) names.muzzle = ClassNameOf(muzzle->ConfigClass());
  if (const WeaponModeType* const record = GetModeType(mode)) names.mode = record->name.CStr();
  if (ammo != nullptr) names.ammo = ammo->GetClassName().CStr();
  if (const Magazine* const magazine = GetMagazine(mode)) {
    if (magazine->Type() != nullptr) names.magazine = magazine->Type()->GetClassName().CStr();
  }
  return names;
}

// Raises the near event on the entities in the grid cells around the shooter. The range only
// chooses the cells; no object is tested for distance, and the third argument tells the receiver
// how far away the shot was.
void RaiseFiredNear(EntityAIFull& shooter, const ShotNames& names) {
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return;
  const Vector3 at = shooter.CurrentState().Position();
  const GridRect cells = landscape->ObjectGridRangeAround(at, kFiredNearRange);
  for (int x = cells.xBeg; x < cells.xEnd; ++x) {
    for (int z = cells.zBeg; z < cells.zEnd; ++z) {
      const ObjectListRef cell = landscape->UseObjects(x, z, 0);
      if (cell.IsNull()) continue;
      // A handler runs later, in the World's event pass: the walk reads
      // each listed object as it stands now.
      const ObjectListFull& list = *cell.Get();
      for (size_t index = 0; index < list.Size(); ++index) {
        Object* const object = list.At(index);
        if (object == nullptr || !object->IsKindOf(NetworkObjectKind::EntityAI)) continue;
        auto& receiver = static_cast<EntityAI&>(*object);
        // The arguments are built only for a receiver that has a handler. The shooter is not
        // excluded: if it is listed in a cell and has a handler, it gets the event with distance
        // 0.
        if (!receiver.HasEventHandler(kEventFiredNear)) continue;
        GameArrayType values;
        values.Add(EntityObjectValue(&receiver));
        values.Add(EntityObjectValue(&shooter));
        values.Add(GameValue(receiver.CurrentState().Position().Distance(at)));
        values.Add(Text(names.weapon));
        values.Add(Text(names.muzzle));
        values.Add(Text(names.mode));
        values.Add(Text(names.ammo));
        receiver.DoEventArgs(kEventFiredNear, GameValue(values));
      }
    }
  }
}

}  // namespace
}  // namespace fire_launchers_impl

CameraShakeEvents& TheCameraShakeEvents() {
  // The acquire load pairs with the exchange in InstallCameraShakeEvents, so what the installing
  // thread wrote to the receiver beforehand is visible here.
  CameraShakeEvents* const installed = fire_launchers_impl::gShake.load(std::memory_order_acquire);
  return installed != nullptr ? *installed : fire_launchers_impl::SilentShake();
}

// Returns the receiver installed before, which lets a caller put it back later. Null brings the
// silent one back, and neither receiver is freed here.
CameraShakeEvents* InstallCameraShakeEvents(CameraShakeEvents* events) {
  return fire_launchers_impl::gShake.exchange(events, std::memory_order_acq_rel);
}

// Sums four draws per axis, which makes small offsets likelier than large ones. With draws from 0
// to 1 the sum lies in 0 to 4, halved in 0 to 2, and less 1 in -1 to 1, times the scale. Draws of
// 0.5, 0.75, 0.25 and 0.9 sum to 2.4, which gives 1.2, then 0.2, and at scale 0.01 an offset of
// 0.002.
void DispersionOffsets(float scale, float (*draw)(), float& x, float& y) {
  float u = 0.0f;
  float v = 0.0f;
  for (int32_t pair = 0; pair < fire_launchers_impl::kDispersionPairs; ++pair) {
    u += draw();
    v += draw();
  }
  u *= 0.5f;
  v *= 0.5f;
  x = scale * (u - 1.0f);
  y = scale * (v - 1.0f);
}

float AIDispersionFactor(float inverseAbility, float coefficient) {
  // Not above 1 (and no number at all) counts as the best ability.
  const float a = inverseAbility > 1.0f ? std::min(inverseAbility, fire_launchers_impl::kMaxInverseAbility) : 1.0f;
  // An inverse ability of 5 gives k = 1, so a coefficient of 2 makes the factor 3; at ability 1
  // the factor is 1 whatever the coefficient.
  const float k = (a - 1.0f) * 0.25f;
  return k * coefficient + 1.0f;
}

bool ControlsShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode) {
  const WeaponModeType* const record = GetModeType(mode);
  // In an automatic mode the gunner decides if it has an AI unit, otherwise the shooter itself; in
  // other modes the slot of the turret context decides.
  if (record != nullptr && record->autoFire) {
    Person* const gunner = context.gunner;
    if (gunner != nullptr && gunner->AIUnit() != nullptr) return gunner->IsControlledByLocalPlayer();
    return shooter.IsControlledByLocalPlayer();
  }
  return shooter.IsSlotControlledLocally(context);
}

// True means the shot is taken care of, not that a projectile exists here: it is also the answer
// when another machine makes it. False means that no shot could be made.
bool LaunchShot(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode, LauncherKind kind,
                const ShotLaunch& shot) {
  if (shooter.IsDead() || shooter.IsUpsideDown() || !mode.IsValid()) return false;
  const Cartridge& next = GetNextAmmo(mode);
  // The cast gives null both for a cartridge without ammunition and for a type of another kind,
  // and either ends the launch.
  const auto* const ammo = dynamic_cast<const AmmoType*>(next.ammo.Get());
  if (ammo == nullptr) return false;
  // Another machine makes (or has announced) this projectile.
  if (!ControlsShot(shooter, context, mode) && !shot.forced) return true;
  // The server's copy of every shot is the one that deals damage; a
  // client's replay of another machine's shot only shows it.
  const bool effective = !shot.forced || GetNetworkManager().IsServer();
  const Ref<Entity> projectile =
      CreateShotByAmmoSimulation(shooter, *ammo, mode, kind == LauncherKind::kMissile ? shot.target : nullptr, effective);
  if (projectile == nullptr) return false;
  // A player's shot is judged where the others stood on its screen.
  if (shooter.InputViewLagMs() > 0 && projectile->IsKindOf(NetworkObjectKind::Shot)) {
    // At a clock of 10000 ms and a lag of 80 ms the view time is 9920.
    static_cast<Shot&>(*projectile).SetViewTimeMs(CurrentNetworkGameClock().NowMs() - shooter.InputViewLagMs());
  }
  const Matrix4 frame = shooter.CurrentState().Transform();
  const Vector3 shooterSpeed = shooter.CurrentState().Speed();
  Matrix4 placed;
  // The direction is used as it stands, so it has to be in world space already; the muzzle point,
  // and a missile's launch velocity, are in the shooter's frame and are transformed.
  placed.orientation.SetDirectionAndUp(shot.direction, Vector3(0.0f, 1.0f, 0.0f));
  placed.position = frame.TransformPoint(shot.muzzle);
  Vector3 velocity;
  if (kind == LauncherKind::kMissile) {
    // A missile takes its speed from the launch data instead of "initSpeed" and gets no
    // dispersion.
    velocity = frame.orientation * shot.launchVelocity + shooterSpeed;
  } else {
    // The cartridge's own value passes to the projectile for bullets only.
    if (kind == LauncherKind::kBullet) projectile->SetDamage(next.value, true);
    const WeaponModeType* const record = GetModeType(mode);
    const float dispersion = record != nullptr ? std::max(record->dispersion, 0.0f) : 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    DispersionOffsets(dispersion, [] { return RandomFloat(); }, x, y);
    // Ability widens the spread only for bullets of a shooter the local player does not control.
    // Without a gunner that has an AI unit, a stays 1 and both factors are 1.
    if (kind == LauncherKind::kBullet && !shooter.IsControlledByLocalPlayer()) {
      const Person* const gunner = context.gunner;
      const float a = gunner != nullptr && gunner->AIUnit() != nullptr ? gunner->GetInvAbility(1) : 1.0f;
      const MuzzleType* const muzzle = GetMuzzleType(mode);
      if (muzzle != nullptr) {
        x *= AIDispersionFactor(a, muzzle->aiDispersionCoefX);
        y *= AIDispersionFactor(a, muzzle->aiDispersionCoefY);
      }
    }
    const Matrix3& axes = placed.orientation;
    // The offsets are sideways parts of a direction of length one: x = 0.01 shifts the aim by
    // about 1 m at 100 m.
    const Vector3 dispersed = axes.Aside() * x + axes.Up() * y + axes.Direction();
    placed.orientation.SetDirectionAndUp(dispersed, axes.Up());
    // A bullet keeps the unnormalised direction: a dispersed one is a
    // little faster than its "initSpeed".
    const Vector3 along = kind == LauncherKind::kBullet ? dispersed : placed.orientation.Direction();
    // For a bullet with x = 0.03 and y = 0.04 the direction has length sqrt(1.0025), about 0.12
    // percent above "initSpeed". The shooter's speed is added after that scaling.
    velocity = along * ammo->initSpeed + shooterSpeed;
  }
  // Place and speed are set before the projectile joins the world and is announced, so neither
  // sees it at its initial state.
  projectile->Move(placed);
  projectile->SetSpeed(velocity);
  CurrentEntityWorld().AddNetworkEntity(*projectile, EntityWorldList::FastVehicles);
  if (shot.announce) NetworkManagerForwarding::Of(GetNetworkManager()).CreateObjectClass(projectile.Get());
  if (context.weapons != nullptr) context.weapons->lastShot = ObjectLink(projectile.Get());
  return true;
}

bool LaunchByAmmo(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode,
                  const AmmoType& ammo, const ShotLaunch& shot) {
  switch (ammo.simulationKind) {
    case AmmoSimulation::kBullet:
    case AmmoSimulation::kSpread:
      return shooter.FireBullet(context, mode, shot);
    case AmmoSimulation::kShell:
    case AmmoSimulation::kIlluminating:
    case AmmoSimulation::kSmoke:
      return shooter.FireShell(context, mode, shot);
    case AmmoSimulation::kMissile:
      return shooter.FireMissile(context, mode, shot);
    // Kinds without a case above, such as kTimeBomb, kMine and kStroke, are not launched from
    // here.
    default:
      return false;
  }
}

bool ShotFired(EntityAIFull& shooter, const TurretContextEx& context, const WeaponModePtr& mode, const AmmoType* ammo,
               Object* target, const ShotLaunch* remote) {
  using namespace fire_launchers_impl;
  if (!mode.IsValid()) return false;
  // The replay comes before the events below are built, since they read the weapons state's last
  // shot.
  if (remote != nullptr) shooter.ReplayShot(context, mode, target, *remote);
  const MuzzleType* const muzzleType = GetMuzzleType(mode);
  const WeaponModeType* const record = GetModeType(mode);
  Muzzle* const muzzle = GetMuzzle(mode);
  Weapon* const weapon = ModeWeapon(mode);
  // The burst counter is consumed after this step: the first cartridge of
  // a burst does not continue its sound.
  const bool burstSounding = record != nullptr && record->soundBurst && muzzle != nullptr && muzzle->burstLeft > 0;
  // Null when the muzzle holds no fire sound or one of another class; the sound steps are then
  // skipped.
  auto* const sounds = muzzle != nullptr ? dynamic_cast<FireSoundState*>(muzzle->fireSound.Get()) : nullptr;
  if (!burstSounding && muzzleType != nullptr && weapon != nullptr && !weapon->IsDestroyed() && ammo != nullptr) {
    const ItemSuppressor* const suppressor = weapon->GetSuppressor();
    // A suppressor at damage 1 or more counts as ruined. The release has to precede PlayFireSound,
    // which works on the same state.
    if (suppressor != nullptr && suppressor->GetDamage() >= 1.0f && sounds != nullptr) sounds->ReleaseShot();
  }
  if (!burstSounding && sounds != nullptr) {
    PlayFireSound(*sounds, shooter, context, mode, weapon != nullptr ? weapon->GetSuppressorSoundVariant() : 0);
  }
  // Without ammunition the shooter keeps the visibility values it had.
  if (ammo != nullptr) {
    shooter.visibleFire = ammo->visibleFire;
    shooter.audibleFire = ammo->audibleFire;
    shooter.visibleFireTime = ammo->visibleFireTime;
  }
  shooter.fireTarget = ObjectLink(target);
  float factor = shooter.GetRecoilFactor();
  // Both are needed for the hammered factor: the type's eject flag and the chamber's present
  // state.
  if (muzzleType != nullptr && muzzle != nullptr && (muzzleType->ejectType & kEjectRevolving) != 0 &&
      muzzle->chamber.revolving) {
    factor *= muzzleType->recoilHammeredCoef;
  }
  // A missing or destroyed weapon gives the neutral modifier of ones.
  const Vector3 modifier = weapon != nullptr && !weapon->IsDestroyed() ? weapon->GetRecoilModifier(context.gunner)
                                                                       : Vector3(1.0f, 1.0f, 1.0f);
  shooter.StartRecoil(record != nullptr ? record->recoil.CStr() : "", factor, modifier);
  const ShotNames names = NamesOf(mode, ammo);
  if (shooter.HasEventHandler(kEventFired)) {
    GameArrayType values;
    // Handlers receive the values by position: shooter, weapon, muzzle, mode, ammunition,
    // magazine, projectile. The near event differs: it starts with receiver, shooter and distance
    // and carries neither magazine nor projectile.
    values.Add(EntityObjectValue(&shooter));
    values.Add(Text(names.weapon));
    values.Add(Text(names.muzzle));
    values.Add(Text(names.mode));
    values.Add(Text(names.ammo));
    values.Add(Text(names.magazine));
    values.Add(EntityObjectValue(context.weapons != nullptr ? context.weapons->lastShot.Get() : nullptr));
    shooter.DoEventArgs(kEventFired, GameValue(values));
  }
  RaiseFiredNear(shooter, names);
  TheCameraShakeEvents().AddFireEvent(shooter.CurrentState().Position(), ammo);
  // The AI hears the shot where its noise is judged: on the server.
  if (GetNetworkManager().IsServer() && ammo != nullptr) {
    AINoiseParams noise;
    noise.shot = true;
    TheAINoiseSink().AddNoise(&shooter, shooter.CurrentState().Position(), noise, 1.0f);
  }
  // Only an invalid mode gives false; with null ammunition the recoil, the events and the camera
  // shake call still take place.
  return true;
}
