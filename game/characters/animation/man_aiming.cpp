// How a character aims its weapon, lifts its aim for the drop, how loud it
// is and where others aim at it, its night-vision switch, the lip sync of
// its voice, and the received transform of a character moved through a
// controller.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/name_hash_crc.h"
#include "entities/ai_noise.h"
#include "entities/entity_world.h"
#include "game/characters/animation/man_weapon_access.h"
#include "game/characters/animation/man_weapon_rules.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/muzzle_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "objects/object_network.h"

namespace man_aiming {

std::atomic<int64_t> refusedControllerTransforms{0};
constexpr float kScreamNoiseSeconds = 30.0f;
constexpr float kSpeechLevelOnVoice = 50.0f;
constexpr float kLightRaySeconds = 0.2f;
constexpr float kLightReach = 50.0f;

}  // namespace man_aiming

// Sets the wanted angles; the gun's current ones are just compared. The weapon is selected even
// when the direction is then refused as not finite. With no valid mode, or with ammunition that is
// placed, there is nothing to line up and the result is true; otherwise it is true once the
// current angles satisfy GunAimReached.
bool Man::AimWeapon(const TurretContextEx& context, const WeaponModePtr& mode, const Vector3& direction) {
  using namespace man_weapon_rules;
  WeaponsState* const weapons = context.weapons != nullptr ? context.weapons : GetWeaponsState();
  if (weapons != nullptr) weapons->SelectWeapon(mode, false);
  if (!direction.IsFinite()) return false;
  const AimAngles angles = AnglesOf(ManState().GetInvTransform().TransformDirection(direction));
  const ManType& type = Type();
  const GunLimits limits{type.minGunElev, type.maxGunElev, type.minGunTurnAI, type.maxGunTurnAI};
  const bool aimed = mode.IsValid() && !IsPlacedAmmo(man_weapon_access::NextAmmoKind(mode));
  const float moveLimit =
      aimed ? BlendMoveMember(ManState(), &MoveInfoMan::limitGunMovement, 1.0f) : 1.0f;
  const GunAim aim = AimGun(angles, GetAimingError(), limits, aimed, moveLimit);
  aimOffsetYaw = aim.offsetYaw;
  aimOffsetPitch = aim.offsetPitch;
  aimYaw = aim.aimYaw;
  aimPitch = aim.aimPitch;
  gunYRotWanted = aim.wantedYaw;
  gunXRotWanted = aim.wantedPitch;
  return !aimed || GunAimReached(aim, gunYRot, gunXRot);
}

// For a valid mode, true without aiming means the shot needs no raised aim. Otherwise the current
// facing gets a new height: (0, 0, 1) with a height of 1 becomes (0, 0.71, 0.71), 45 degrees up.
bool Man::AimForcedFire(const TurretContextEx& context, const WeaponModePtr& mode) {
  if (!mode.IsValid()) return false;
  float height = 0.0f;
  const AmmoType* const ammo = man_weapon_access::NextAmmoType(mode);
  const AmmoSimulation kind = ammo != nullptr ? ammo->simulationKind : AmmoSimulation::kNone;
  if (!man_weapon_rules::AimUpHeight(kind, ammo != nullptr ? ammo->initSpeed : 0.0f, height)) return true;
  Vector3 aim = ManState().Orientation().Direction();
  aim.y = height;
  WeaponsState* const weapons = context.weapons != nullptr ? context.weapons : GetWeaponsState();
  // The aim goes through the current weapon, not mode, because AimWeapon selects what it is given
  // and would otherwise switch weapons.
  const WeaponModePtr current = weapons != nullptr ? weapons->CurrentWeapon() : mode;
  return AimWeapon(context, current, aim.Normalized());
}

bool Man::AimAtTargetDefault(const Object* target) {
  if (target == nullptr) return false;
  const ManVisualState& state = ManState();
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  const Vector3 from = GetWorldTransform(state).TransformPoint(GetMuzzlePosition(state, mode, true));
  const Vector3 toward = target->GetVisualState().Position() - from;
  // Written as a negation so that NaN is refused along with a zero distance, neither of which can
  // be normalised.
  if (!(toward.SquaredSize() > 0.0f)) return false;
  TurretContextEx context;
  context.weapons = GetWeaponsState();
  context.orientation = state.Orientation();
  return AimWeapon(context, mode, toward.Normalized());
}

// direction is read and written, and every early return leaves it as it was. A distance table of
// the optics overrides range. The lift is added to Y in the character's own space and the result
// is not normalised again, so it need not have unit length.
void Man::GetBallisticAimPoint(const WeaponModePtr& mode, float range, Vector3& direction) const {
  if (!mode.IsValid()) return;
  const AmmoType* const ammo = man_weapon_access::NextAmmoType(mode);
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  if (ammo == nullptr || muzzle == nullptr || GetModeType(mode) == nullptr) return;
  float distance = range;
  const Muzzle* const state = GetMuzzle(mode);
  if (state != nullptr && !muzzle->opticsModes.empty()) {
    // Both stored indices are clamped to their tables, so one that is too large picks the last
    // entry instead of reading beyond: index 7 of 3 modes reads mode 2.
    const size_t optics = static_cast<size_t>(std::clamp(state->opticsMode, 0, static_cast<int32_t>(muzzle->opticsModes.size()) - 1));
    const std::vector<float>& table = muzzle->opticsModes[optics].discreteDistance;
    if (!table.empty()) {
      const int32_t last = static_cast<int32_t>(table.size()) - 1;
      distance = table[static_cast<size_t>(std::clamp(state->discreteDistanceIndex, 0, last))];
    }
  }
  const float lift = man_weapon_rules::BallisticLift(distance, ammo->initSpeed, ammo->airFriction);
  if (lift == 0.0f) return;
  const ManVisualState& visual = ManState();
  Vector3 local = visual.GetInvTransform().TransformDirection(direction);
  local.y += lift;
  direction = visual.Orientation() * local;
}

Vector3 Man::GetAimingPosition() const {
  const ManVisualState& state = ManState();
  // aimPointPosition is as old as the last UpdateAimPoints, so a character with a parent has its
  // point computed from the current transform instead.
  if (HierParent() != nullptr) return GetAimPoint(state.Transform());
  return state.aimPointPosition;
}

float Man::GetNoiseLevel() const {
  const Time now = CurrentEntityWorld().GetGameTime();
  // A scream counts after its own instant and for less than 30 seconds: one at 100 counts at 101
  // and 129 but not at 130.
  const bool screamed = whenScreamed < now && now.SubSeconds(man_aiming::kScreamNoiseSeconds) < whenScreamed;
  const Vector3& speed = ManState().Speed();
  const float horizontal = std::sqrt(speed.x * speed.x + speed.z * speed.z);
  return man_weapon_rules::NoiseLevelOf(screamed, horizontal, NoiseScale(), MinimumNoise());
}

// Through the sight the weapon's mode drives nvg and flir, 1 and 2 respectively; outside it the
// goggles do. Goggles on, then a sight in mode 0, then the sight left: nvg goes true, false, true,
// because wasNVGActive held the first value.
void Man::UpdateVisionMode() {
  const WeaponsState& weapons = Weapons();
  const bool throughSight = Brain() != nullptr && CameraInSteadyOptics() && !UnitInVehicle() &&
                            weapons.HasVisionModes() && !IsDead();
  if (throughSight) {
    int32_t visionMode = 0;
    int32_t flirIndex = -1;
    weapons.GetVisionModeState(visionMode, flirIndex);
    if (wasNVGStateSet) {
      // The goggles' own state is kept once, for when the sight is left.
      wasNVGActive = nvg;
      wasNVGStateSet = false;
    }
    nvg = visionMode == 1;
    flir = visionMode == 2;
    useVisionModes = true;
    return;
  }
  useVisionModes = false;
  // The flag makes the restoring happen once on leaving; repeated on later steps it would undo a
  // switch of the goggles made since.
  if (!wasNVGStateSet) {
    nvg = wasNVGActive;
    wasNVGStateSet = true;
  }
  flir = false;
}

void Man::OnVoiceStarted(const char* sound, float duration) {
  if (sound != nullptr) AttachLipSync(sound, duration);
  // Raises the level to at least 50 and leaves a louder one alone, also for a null sound.
  speechLevel = std::max(speechLevel, man_aiming::kSpeechLevelOnVoice);
}

// Feeds the server's check of received positions, so it takes the highest bound: both moves of a
// blend count, and fabs lets a backward range such as -6 to 2 give 6.
float Man::FastestMoveSpeed() const {
  float fastest = MaxWantedSpeed(0.0f);
  const MoveState& moves = ManState().movesState;
  for (const int32_t move : {moves.primary.move, moves.secondary.move}) {
    const MoveInfoMan* const info = ResolvedMove(move);
    if (info == nullptr) continue;
    for (const auto& range : {info->GetSpeedRangeZ(), info->GetSpeedRangeX()}) {
      fastest = std::max({fastest, std::fabs(range.first), std::fabs(range.second)});
    }
  }
  return fastest;
}

int64_t Man::RefusedControllerTransforms() { return man_aiming::refusedControllerTransforms.load(); }

// On the server a received position is judged once and then dropped: it moves the character
// halfway or is refused. Elsewhere it starts a glide of five steps, and true is returned just for
// the later steps of that glide.
bool Man::SyncControllerState(EntityVisualState& state) {
  const PendingRemoteState* const pending = PendingRemote();
  if (CurrentObjectNetwork().IsServer()) {
    if (pending == nullptr) return false;
    const Vector3 received = pending->transform.position;
    const float distance = (received - state.Position()).Size();
    // Without an earlier update there is no time to measure against: only
    // a received position that stands still is believed.
    const float seconds = ctrlAcceptedTime != kNoControllerTime
                              ? static_cast<float>(static_cast<int64_t>(pending->time) - ctrlAcceptedTime) * 0.001f
                              : 0.0f;
    const bool believable = pending->transform.IsFinite() &&
                            man_weapon_rules::IsReachableUpdate(distance, seconds, FastestMoveSpeed());
    // From X 10 a received 12 gives 11, while the orientation stays the server's. ctrlAcceptedTime
    // moves on acceptance alone, so after a refusal the time allowed keeps growing from the last
    // accepted update.
    if (believable) {
      Matrix4 transform = state.Transform();
      transform.position = (state.Position() + received) * 0.5f;
      state.SetTransform(transform);
      ctrlAcceptedTime = pending->time;
    } else {
      man_aiming::refusedControllerTransforms.fetch_add(1, std::memory_order_relaxed);
    }
    ClearPendingRemoteTransform();
    return false;
  }
  // The glide starts from where the character stands, so an update arriving mid-glide causes no
  // jump back. The first fifth is applied at once: from 0 to 10 the positions are 2, 4, 6, 8, 10.
  // The orientation is taken whole with the update.
  if (pending != nullptr) {
    ctrlSmoothStart = state.Position();
    ctrlSmoothTarget = pending->transform.position;
    ctrlSmoothDir = state.Orientation().Direction();
    ctrlSmoothTargetDir = pending->transform.orientation.Direction();
    ctrlSmoothSteps = 5;
    ctrlSmoothStep = 1;
    Matrix4 transform = pending->transform;
    transform.position = ctrlSmoothStart + (ctrlSmoothTarget - ctrlSmoothStart) * (1.0f / 5.0f);
    state.SetTransform(transform);
    ClearPendingRemoteTransform();
    return false;
  }
  if (ctrlSmoothStep >= ctrlSmoothSteps) return false;
  ++ctrlSmoothStep;
  Matrix4 transform = state.Transform();
  const float t = static_cast<float>(ctrlSmoothStep) / static_cast<float>(ctrlSmoothSteps);
  transform.position = ctrlSmoothStart + (ctrlSmoothTarget - ctrlSmoothStart) * t;
  state.SetTransform(transform);
  return true;
}

float Man::GetAimFocusDistance(float opticsBlend) const {
  if (opticsBlend <= 0.4f) return -1.0f;
  Vector3 muzzle;
  Vector3 ignored;
  if (!GetMuzzleWorld(muzzle, ignored)) muzzle = ManState().Position();
  const float hit = LineHitDistance(muzzle, GetGunDirection(), 100.0f, 0.3f);
  return man_weapon_rules::FocusDistanceOf(opticsBlend, hit);
}

bool Man::EmitNamedNoise(const char* name) {
  if (name == nullptr) return false;
  const auto& templates = Type().noiseTemplates;
  const auto found = templates.find(CalcNameHash(name));
  if (found == templates.end()) return false;
  TheAINoiseSink().AddNoise(this, ManState().Position(), found->second, 1.0f);
  return true;
}

void Man::UpdateCarriedLight(float deltaT, const Vector3& position, const Vector3& direction) {
  if (!lightWanted) return;
  // A dedicated server has no camera of its own, so every carried light
  // measures its ray.
  const Time now = CurrentEntityWorld().GetGameTime();
  if (!(lightRayTime > now)) {
    lightRayTime = now.AddSeconds(man_aiming::kLightRaySeconds);
    const float reach = LineHitDistance(position, direction, man_aiming::kLightReach, 0.0f);
    // Unblocked light reaches 50; a wall at 20 sets the target to 15, short of the surface.
    lightRangeTarget = reach >= man_aiming::kLightReach ? man_aiming::kLightReach : 0.75f * reach;
  }
  // lightRange eases towards its target by at most 0.4 a call: from 50 to 15 at a deltaT of 0.05
  // the wanted -1.75 becomes -0.4. NaN passes through clamp, and the finite check keeps it from
  // staying in lightRange for good.
  const float step = std::clamp((lightRangeTarget - lightRange) * deltaT, -0.4f, 0.4f);
  if (std::isfinite(step)) lightRange += step;
}

void Man::RegisterLandscapeObject(Object* object) {
  Landscape* const landscape = ServerLandscape();
  if (object == nullptr || landscape == nullptr) return;
  landscape->AddObject(*object, nullptr, nullptr, false);
  landscapeObjects.Add(object);
}

void Man::PrepareProxiesForDrawing(const Object*, int32_t, const Shape*, const Matrix4&, int32_t, int32_t,
                                   const ObjectDrawParameters&) const {
  // The dedicated server draws nothing, so there is nothing to walk for.
}
