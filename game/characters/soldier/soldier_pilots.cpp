// The soldier's control steps: what drives the soldier (its player's keys,
// the suspended player's stillness, another machine's reported move, its AI
// unit) becomes the character's wanted speeds, turning, head, look and aim
// rotations and one request to the primary moves layer. The body itself is
// moved by the character's simulation from that state.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/diagnostics.h"
#include "core/clock.h"
#include "core/time.h"
#include "entities/entity_ai.h"
#include "entities/person_hands.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/input_actions.h"
#include "game/characters/soldier/soldier.h"
#include "game/characters/soldier/soldier_ai_unit.h"
#include "game/characters/soldier/soldier_aim_helper.h"
#include "game/characters/soldier/soldier_input.h"
#include "game/characters/soldier/soldier_pilots.h"
#include "game/inventory/inventory_item.h"
#include "game/inventory/optics_mode_record.h"
#include "game/weapons/muzzle.h"
#include "game/weapons/weapons_state_ops.h"
#include "objects/object_network.h"

namespace soldier_pilots_impl {
namespace {

namespace ia = input_action;

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kKmhToMs = 0.2777778f;
constexpr float kDeadZone = 0.2f;
constexpr float kAirborneSeconds = 0.6f;

// The walking moves by speed class, forward sign and side sign; the second
// half of each row is for a raised weapon.
constexpr ManAction kWalkingMoves[3][3][6] = {
    {{ManAction::WalkLB, ManAction::WalkB, ManAction::WalkRB, ManAction::WalkRaisedLB, ManAction::WalkRaisedB,
      ManAction::WalkRaisedRB},
     {ManAction::WalkL, ManAction::Stop, ManAction::WalkR, ManAction::WalkRaisedL, ManAction::StopRaised,
      ManAction::WalkRaisedR},
     {ManAction::WalkLF, ManAction::WalkF, ManAction::WalkRF, ManAction::WalkRaisedLF, ManAction::WalkRaisedF,
      ManAction::WalkRaisedRF}},
    {{ManAction::SlowLB, ManAction::SlowB, ManAction::SlowRB, ManAction::SlowRaisedLB, ManAction::SlowRaisedB,
      ManAction::SlowRaisedRB},
     {ManAction::SlowL, ManAction::Stop, ManAction::SlowR, ManAction::SlowRaisedL, ManAction::StopRaised,
      ManAction::SlowRaisedR},
     {ManAction::SlowLF, ManAction::SlowF, ManAction::SlowRF, ManAction::SlowRaisedLF, ManAction::SlowRaisedF,
      ManAction::SlowRaisedRF}},
    {{ManAction::FastLB, ManAction::FastB, ManAction::FastRB, ManAction::FastRaisedLB, ManAction::FastRaisedB,
      ManAction::FastRaisedRB},
     {ManAction::FastL, ManAction::Stop, ManAction::FastR, ManAction::FastRaisedL, ManAction::StopRaised,
      ManAction::FastRaisedR},
     {ManAction::FastLF, ManAction::FastF, ManAction::FastRF, ManAction::FastRaisedLF, ManAction::FastRaisedF,
      ManAction::FastRaisedRF}},
};

int32_t SignOutside(float value, float zone) { return value > zone ? 1 : (value < -zone ? -1 : 0); }

// The direction of a pitch and yaw (positive to the left) in the body frame.
Vector3 BodyDirection(float pitch, float yaw) {
  return Vector3(-std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
}

float PitchOf(const Vector3& direction) {
  const float horizontal = std::sqrt(direction.x * direction.x + direction.z * direction.z);
  return std::atan2(direction.y, horizontal);
}

float YawOf(const Vector3& direction) { return -std::atan2(direction.x, direction.z); }

}  // namespace
}  // namespace soldier_pilots_impl

// ---- what the pilots ask of the character ------------------------------------------------------

namespace soldier_pilots_impl {
namespace {

// The move an action names in the current move's action map, else the
// default move.
int32_t ActionMove(const Man& man, ManAction action) {
  const MoveInfoMan* const info = man.ResolvedMove(man.ManState().movesState.primary.move);
  if (info == nullptr || !info->actionMap) return man.GetDefaultMove();
  return Man::PrimaryMoveOf(man.GetActionMapEntry(*info->actionMap, action));
}

bool LegsUsable(const Man& man) { return man.AreLegsUsable(); }

bool SlopeTooSteep(const Man& man) { return Man::IsSlopeTooSteep(man.slopeGradientForward, man.slopeGradientSide); }

// Whether the legs may carry the man along (a, b) on this slope.
bool SlopeAllows(const Man& man, float a, float b) {
  if (man.swimming) return true;
  const float d = man.slopeGradientForward * a + man.slopeGradientSide * b;
  return d >= -0.5f && d <= 0.2f;
}

bool StrideAllows(const Man& man, float a, float b) {
  if (man.swimming) return true;
  const float d = man.slopeGradientForward * a + man.slopeGradientSide * b;
  if (d >= -0.7f && d <= 0.4f) return true;
  return man.groundSurfaceFlag && d >= -1.74f && d <= 1.74f;
}

bool InSuicideMove(const Man& man) { return man.IsInSuicideMove(); }

bool IsClimbing(const Man& man) { return man.IsClimbingLadder(); }

bool FreeSpaceAround(const Man& man, int32_t move) { return man.HasFreeSpaceAround(move); }
bool CanStepOverHere(const Man& man) { return man.CanStepOver(); }

}  // namespace
}  // namespace soldier_pilots_impl

// ---- the pilots --------------------------------------------------------------------------------

void Soldier::AIPilot(float, int32_t precision) {
  walkSpeedWanted = sideSpeedWanted = turnSpeedWanted = 0.0f;
  StepMoves(precision);
}

void Soldier::SuspendedPilot(float, int32_t precision) {
  holdBreath = 0.0f;
  walkSpeedWanted = sideSpeedWanted = turnSpeedWanted = 0.0f;
  inputDirectControl = false;
  leanZRotWanted = 0.0f;
  headYRotWantedCont = headYRotWantedPan = headXRotWantedCont = headXRotWantedPan = 0.0f;
  ManState().turnAndAim.fill(0.0f);
  lookDirYaw = lookDirPitch = 0.0f;
  if (StepMoves(precision)) return;
  netMove = soldier_pilots_impl::ActionMove(*this, ManAction::Stop);
  PlayMoveQueued(MoveRequest(netMove), precision == 0 || precision == 1);
}

void Soldier::ProxyPilot(float, int32_t precision) {
  turnSpeedWanted = 0.0f;
  holdBreath = 0.0f;
  inputDirectControl = false;
  if (StepMoves(precision)) return;
  if (pendingNetMove == -1) return;
  EntityAI* const inHands = GetEntityInHands();
  if (inHands != GetEntityTakenToHands()) return;
  if (inHands != nullptr && (CurrentPersonHandsInventory().HasValidNetLocation(*inHands) || IsHandsBusy())) return;
  const MoveQueue::Path& path = movesLayer.GetPath();
  const int32_t queued = path.Size() == 0 ? -1 : path[path.Size() - 1].move;
  if (PlayPrimaryMove(MoveRequest(pendingNetMove)) || queued == -1) return;
  const MoveInfoMan* const pending = ResolvedMove(pendingNetMove);
  const MoveInfoMan* const current = ResolvedMove(ManState().movesState.primary.move);
  if (pending != nullptr && pending->terminal && (current == nullptr || !current->terminal)) {
    PlayPrimaryMove(MoveRequest(queued));
  }
}

bool Soldier::HasVehicleControl() const { return CurrentSoldierAIUnit().HasVehicleControl(*this); }

int32_t Soldier::CameraKindInEffect() const { return CurrentSoldierWorld().CameraType(); }

void Soldier::ControlZeroing(const SoldierInput& input, const WeaponModePtr& mode) {
  Muzzle* const muzzle = GetMuzzle(mode);
  const OpticsModeRecord* const optics = GetOpticsModel();
  if (muzzle == nullptr || optics == nullptr) return;
  const int32_t count = static_cast<int32_t>(optics->discreteDistance.size());
  if (input.Active(input_action::kZeroingUp) && muzzle->discreteDistanceIndex < count - 1) ++muzzle->discreteDistanceIndex;
  if (input.Active(input_action::kZeroingDown) && muzzle->discreteDistanceIndex > 0) --muzzle->discreteDistanceIndex;
}

// ---- aim and look ------------------------------------------------------------------------------

namespace soldier_pilots_impl {
namespace {

// The floating zone of the aim is a share of the player's view on the
// client; the server has no view, so its zone is empty: horizontal aim
// turns the body and the weapon points ahead.
constexpr float kServerFloatingZone = 0.0f;
constexpr float kServerViewExtent = 1.0f;

bool CanAimFreelyNow(const Man& man) {
  const EntityAI* const item = man.GetEntityInHands();
  if (item == nullptr || item->GetAIType() == nullptr) return false;
  return !man.TestAnyCurrentMove([](const MoveInfoManCommon& move) { return move.disableWeapons; });
}

Vector3 WorldOf(const Man& man, const Vector3& body) {
  return man.ManState().Orientation() * body;
}

// The weapon's aim and wanted rotations toward pitch and yaw in the body
// frame; a lying man's aim is first kept out of the ground, which is known
// in world space. The aim is kept as well: the next step starts from it,
// and with only the wanted rotations set every step's aim input would be
// undone by the next.
void AimAt(Man& man, float pitch, float yaw, bool lying) {
  if (lying) {
    const Vector3 world = man.LimitLyingAimDirection(WorldOf(man, BodyDirection(pitch, yaw)));
    const Vector3 body = man.ManState().GetInvTransform().TransformDirection(world);
    if (!(body.SquaredSize() > 0.0f)) return;
    pitch = PitchOf(body);
    yaw = YawOf(body);
  }
  man.aimPitch = man.gunXRotWanted = pitch;
  man.aimYaw = man.gunYRotWanted = yaw;
}

// The look straight ahead at the pitch in the body frame: what the look
// along that direction gives, without the round trip through it.
void LookAheadAt(Man& man, float pitch) {
  if (!(std::fabs(pitch) < kPi * 0.5f)) {
    man.SetWantedLookDirection(BodyDirection(pitch, 0.0f));
    return;
  }
  float lookPitch = pitch;
  float lookYaw = 0.0f;
  man.LimitLookRotation(lookPitch, lookYaw);
  man.lookXRotWanted = lookPitch;
  man.lookYRotWanted = lookYaw;
  float headPitch = pitch;
  float headYaw = 0.0f;
  man.LimitHeadRotation(headPitch, headYaw);
  man.headXRotWanted = headPitch;
  man.headYRotWanted = headYaw;
}

// The look toward pitch and yaw in the body frame, the same way.
void LookAt(Man& man, float pitch, float yaw, bool lying) {
  if (!lying) {
    man.SetWantedLookDirection(BodyDirection(pitch, yaw));
    return;
  }
  man.LookAtPoint(man.LimitLyingAimDirection(WorldOf(man, BodyDirection(pitch, yaw))));
}

}  // namespace
}  // namespace soldier_pilots_impl

float Soldier::ControlAim(float deltaT, const SoldierInput& input) {
  using namespace soldier_pilots_impl;
  if (IsDead()) return 0.0f;
  const float rate = (input.Value(ia::kMoveRight) - input.Value(ia::kMoveLeft)) * 1.5f;
  ProcessLeanInput(input);
  const int32_t cameraType = CameraKindInEffect();
  const bool opticsView = cameraType == SoldierWorld::kOpticsCamera && HasOptics();
  const ManVisualState& state = ManState();
  const MoveInfoMan* const current = ResolvedMove(state.movesState.primary.move);
  const bool forceAim = current != nullptr && current->actionMap &&
                        !TestDominantMove(state, [](const MoveInfoMan& move) { return !move.forceAim; });
  const bool freeLook = (HasVehicleControl() || forceAim) && (cameraType != SoldierWorld::kOpticsCamera || opticsView);
  if (freeLook && !freeLookActive) {
    turnSpeedWanted = 0.0f;
    headPanChanged = false;
    freeLookSavedYaw = gunYRot;
  } else if (!freeLook && freeLookActive) {
    headYRotWanted = 0.0f;
    headPanChanged = true;
    if (opticsView) aimYaw = gunYRotWanted = freeLookSavedYaw;
  }
  freeLookActive = freeLook;
  if (input.Value(ia::kHoldBreath) > 0.0f) holdBreath = std::clamp(holdBreath + deltaT, 0.0f, 1.0f);
  aimLagOffsetX = aimLagOffsetY = 0.0f;
  const ManType& type = Type();

  if (freeLook) {
    const float hx = input.Axis(ia::kAimHeadRight);
    const float hy = input.Axis(ia::kAimHeadUp);
    float pitch = hy * deltaT + (opticsView ? gunXRotWanted : lookXRotWanted);
    float yaw = (opticsView ? gunYRotWanted : lookYRotWanted) - hx * deltaT;
    if (opticsView) {
      const float limit = BlendMoveMember(state, &MoveInfoMan::limitGunMovement, 1.0f);
      pitch = std::clamp(pitch, std::min(limit * type.minGunElev, limit * type.maxGunElev),
                         std::max(limit * type.minGunElev, limit * type.maxGunElev));
      yaw = std::clamp(yaw, std::min(limit * type.minGunTurnAI, limit * type.maxGunTurnAI),
                       std::max(limit * type.minGunTurnAI, limit * type.maxGunTurnAI));
    } else {
      const bool held = input.Value(ia::kLookAround) > 0.5f && zoom.lookAroundLocked == 0;
      if (!(input.Value(ia::kLookAround) > 0.5f) && zoom.lookAroundLocked > 0) --zoom.lookAroundLocked;
      if (input.Active(ia::kLookCenter) || (held && zoom.lookAroundToggleEnabled)) {
        pitch = yaw = 0.0f;
        lookYRotWanted = lookXRotWanted = 0.0f;
        headPanChanged = true;
      }
      LimitLookRotation(pitch, yaw);
    }
    const bool lying = IsLyingUpDegree();
    LookAt(*this, pitch, yaw, lying);
    if (opticsView) {
      AimAt(*this, pitch, yaw, lying);
    } else {
      AimAt(*this, aimPitch, aimYaw, lying);
    }
    return rate;
  }

  // The aim helper scales the player's aim and may correct its steps.
  const float factor = aimHelper->AimFactor();
  const float ax = input.Axis(ia::kAimRight) * factor;
  float dq = -ax * deltaT;
  float dp = input.Axis(ia::kAimUp) * factor * deltaT;
  const bool freely = CanAimFreelyNow(*this);
  if (!freely) {
    gunYRotWanted = headYRotWanted;
    gunXRotWanted = headXRotWanted;
  }
  if (aimHelper->WantsUpdate()) aimHelper->Update(deltaT);
  aimHelper->Correct(dp, dq);
  const float lowest = std::min(type.minGunElev, type.maxGunElev);
  const float highest = std::max(type.minGunElev, type.maxGunElev);
  const float unclamped = gunXRotWanted + dp;
  float pitch = std::clamp(unclamped, lowest, highest);
  const bool inside = pitch == unclamped;
  float yaw = headYRotWanted;
  float extra = ax;
  if (freely) {
    const float zone = kServerFloatingZone;
    const float wanted = gunYRotWanted + dq;
    yaw = std::clamp(wanted, -zone * kServerViewExtent, zone * kServerViewExtent);
    // The part of the turn beyond the zone goes to the body.
    extra = deltaT > 0.0f ? -(wanted - yaw) / deltaT : 0.0f;
    aimLagOffsetY = extra * deltaT;
    // The part of the pitch beyond the zone raises the look, as the part
    // of the turn beyond it turns the body: the weapon keeps the pitch and
    // the look follows it below. Held to the look instead, an empty zone
    // would never let the aim leave the horizon.
    if (inside) aimLagOffsetX = -dp;
  }
  // The look takes the aim's pitch only; the look itself is not kept out
  // of the ground.
  LookAheadAt(*this, pitch);
  AimAt(*this, pitch, yaw, IsLyingUpDegree());
  return rate + extra;
}

// ---- the input pilot ---------------------------------------------------------------------------

namespace soldier_pilots_impl {
namespace {

// What the discrete actions and the walking step chose.
struct PilotChoice {
  ManAction action = ManAction::Stop;
  bool discrete = false;
};

}  // namespace
}  // namespace soldier_pilots_impl

void Soldier::InputPilot(const SoldierInput& input, float deltaT, int32_t precision) {
  using namespace soldier_pilots_impl;
  // 1. The flags and the raise and optics state of this step.
  if (HierState() == kCarried) return;
  ReadInputFlags(input);
  const bool raised = UpdateOpticsAndRaise(deltaT);
  const bool optics = UpdateOpticsToggle();

  // 2. An activity steers the man.
  if (ActivityControlsEntity()) {
    walkSpeedWanted = sideSpeedWanted = turnSpeedWanted = 0.0f;
    inputDirectControl = false;
    leanZRotWanted = 0.0f;
    headYRotWantedCont = headYRotWantedPan = headXRotWantedCont = headXRotWantedPan = 0.0f;
    lookDirYaw = lookDirPitch = 0.0f;
    return;
  }

  // 3. Aim, head and zoom.
  gunXRotWanted = aimPitch;
  gunYRotWanted = aimYaw;
  headYRotWantedCont = (input.Value(ia::kLookLeftCont) - input.Value(ia::kLookRightCont)) * soldier_pilots_impl::kPi;
  headXRotWantedCont = (input.Value(ia::kLookUpCont) - input.Value(ia::kLookDownCont)) * soldier_pilots_impl::kPi;
  lookDirYaw = lookDirPitch = 0.0f;
  ControlZoom(input, deltaT, false);
  const WeaponModePtr mode = Weapons().CurrentWeapon();
  if (mode.IsValid()) ControlZeroing(input, mode);
  // The mode stays the same through the step: no step below selects one
  // unless a refused rise takes the last one back.
  ManState().fieldOfView = zoom.fov;
  float panAngle = 0.0f;
  float panRate = 0.0f;
  GetDirectionalInput(input, deltaT, panAngle, panRate);
  if (panAngle != 0.0f || panRate != 0.0f || headYRotWantedPan != 0.0f) headPanChanged = true;
  headYRotWantedPan = panAngle;
  lookXRotWanted += panRate;

  // 4. Optics entered or left in this step.
  if (opticsLeft) {
    leanLeftLatched = leanRightLatched = false;
    CurrentSoldierWorld().LeaveOptics(*this);
    aimHelper->StopLock();
  } else if (opticsEntered) {
    CurrentSoldierWorld().SetWantedCameraType(SoldierWorld::kOpticsCamera);
    if (GetOpticsModel() == nullptr) zoom.fovTarget = GetInitialView(SoldierWorld::kOpticsCamera).fieldOfView;
    if (mode.IsValid() && GetMuzzleType(mode) != nullptr) aimHelper->Arm(mode);
  }

  // 5. The walk toggles.
  const bool walkRunPressed = input.Active(ia::kWalkRunToggle);
  const bool walkTempHeld = input.Value(ia::kWalkRunTemp) > 0.0f;
  if (walkRunPressed) {
    walkTempLatch = true;
    walkToggle = !walkToggle;
  } else if (!walkTempHeld) {
    walkTempLatch = false;
  }
  bool walk = walkToggle;
  if (walkTempHeld && !walkRunPressed && !walkTempLatch) walk = !walk;
  if (walkForced) walk = true;
  if (input.Active(ia::kToggleTurbo)) turboToggle = !turboToggle;
  if (!(input.Value(ia::kMoveForward) > 0.0f)) turboToggle = false;

  // 6. The speed inputs.
  const bool sprint = turboToggle || input.Value(ia::kTurbo) != 0.0f;
  const float forwardFactor = sprint ? 2.0f : (walk ? 0.5f : 1.0f);
  float forward = input.Value(ia::kMoveForward) * forwardFactor - input.Value(ia::kMoveBack);
  float side = input.Value(ia::kTurnRight) - input.Value(ia::kTurnLeft);

  // 7. and 8. Airborne: no walking and no turning.
  const bool airborne = (!IsOnLand() || fallingFree) && freeFallTime >= kAirborneSeconds && !swimming;
  if (airborne) forward = side = 0.0f;
  turnSpeedWanted = ControlAim(deltaT, input);
  if (airborne) turnSpeedWanted = 0.0f;

  // 9. Throwing and the item in the hands.
  bool throwing = false;
  EntityAI* inHands = GetEntityInHands();
  const bool throwHeld = input.Value(ia::kThrowitem) > 0.0f;
  if (input.Value(ia::kReloadMagazine) > 0.0f) AbortThrow();
  if (input.Value(ia::kMoveItemFromHandsToInventory) > 0.0f && inHands != nullptr && !throwHeld &&
      !IsActionInProgress(context_function::kThrowStart, false) &&
      !IsActionInProgress(context_function::kThrowRelease, false)) {
    AbortThrow();
    const bool inventoryBlocked =
        TestAnyCurrentMove([](const MoveInfoManCommon& move) { return move.disableinventory; });
    if (CurrentObjectNetwork().IsServer() && GetEntityInHands() == inHands && !inventoryBlocked &&
        CurrentUpDegree() != static_cast<int32_t>(UpDegree::Swimming) && !swimming && !IsClimbing(*this)) {
      ReturnItemInHandsToInventory();
    }
    inHands = GetEntityInHands();
  }
  if (throwHeld && inHands != nullptr) {
    if (inHands == GetEntityTakenToHands()) {
      if (throwStartTime == 0) StartThrow(inHands);
      throwing = true;
    }
  } else if (!throwHeld && inHands != nullptr && throwStartTime != 0) {
    if (throwForce < 0.0f) {
      const int32_t now = static_cast<int32_t>(GetPerformanceTime(1000.0));
      throwForce = std::min(GetMass(), 0.1f * static_cast<float>(now - throwStartTime));
    }
    if (IsActionInProgress(context_function::kThrowStart, false)) {
      auto* const context = dynamic_cast<ActionContextThrowItem*>(GetCurrentActionContext());
      if (context != nullptr && context->GetFunction() == context_function::kThrowStart) {
        context->releaseRequested = true;
      }
    } else {
      StartThrowRelease();
    }
    throwing = true;
  }

  if (CurrentObjectNetwork().IsServer()) UseQuickBarItems(input);

  // 10. Lights and the walk hold need the man's unit.
  const PersonBrain* const unit = AIUnit();
  if (unit == nullptr) return;
  constexpr int32_t kNoLightsLifeState = 6;
  if (!CurrentSoldierAIUnit().SitsInVehicle(*this) && unit->lifeState != kNoLightsLifeState &&
      !CurrentSoldierWorld().CameraEffectRunning() && input.Active(ia::kHeadlights)) {
    lightWanted = !lightWanted;
    irWanted = !irWanted;
  }
  if (input.Active(ia::kWalk)) walkHold = !walkHold;

  // 11. The wanted speeds start from rest.
  walkSpeedWanted = sideSpeedWanted = 0.0f;
  inputDirectControl = false;
  const bool steep = SlopeTooSteep(*this);
  bool slow = walkHold || optics;
  // Signs normalised: a diagonal has both at 1/sqrt(2).
  const int32_t stickForwardSign = SignOutside(forward, kDeadZone);
  const int32_t stickSideSign = SignOutside(side, kDeadZone);
  const float stickScale = stickForwardSign != 0 && stickSideSign != 0 ? 0.70710677f : 1.0f;
  const float stickForward = static_cast<float>(stickForwardSign) * stickScale;
  const float stickSide = static_cast<float>(stickSideSign) * stickScale;
  const int32_t upDegree = CurrentUpDegree();
  const bool lying = upDegree >= static_cast<int32_t>(UpDegree::BinocLying) &&
                     upDegree <= static_cast<int32_t>(UpDegree::HandGunLying);
  const bool kneeling = bodyPosition == 1;
  const bool legs = LegsUsable(*this);

  // 12. The discrete actions; the first that matches is taken.
  PilotChoice choice;
  bool chosen = true;
  const bool standGetOver = input.Active(ia::kStandGetOver);
  if (input.Active(ia::kMoveUp)) {
    choice = {ManAction::Up, true};
  } else if (input.Active(ia::kMoveDown)) {
    choice = {ManAction::Down, true};
  } else if ((input.Active(ia::kStand) || (standGetOver && (kneeling || lying))) && legs) {
    choice = {ManAction::PlayerStand, true};
  } else if (input.Active(ia::kCrouch)) {
    choice = {kneeling ? ManAction::PlayerStand : ManAction::PlayerCrouch, true};
  } else if (input.Active(ia::kProne) && !steep) {
    if (lying) {
      choice = {ManAction::PlayerStand, true};
    } else {
      const bool space = FreeSpaceAround(*this, ActionMove(*this, ManAction::PlayerProne));
      choice = {space ? ManAction::PlayerProne : ManAction::PlayerCrouch, true};
    }
  } else if (legs && SlopeAllows(*this, forward, side) && input.Active(ia::kEvasiveForward)) {
    choice = {ManAction::EvasiveForward, true};
  } else if ((input.Active(ia::kGetOver) || (standGetOver && !kneeling && !lying)) && CanStepOverHere(*this)) {
    choice = {ManAction::GetOver, true};
  } else if (SlopeAllows(*this, forward, side) && input.Active(ia::kEvasiveBack)) {
    choice = {ManAction::EvasiveBack, true};
  } else if (upDegree == static_cast<int32_t>(UpDegree::Swimming) && !swimming) {
    choice = {ManAction::StopSwim, false};
  } else if (upDegree != static_cast<int32_t>(UpDegree::Swimming) && swimming) {
    choice = {ManAction::StartSwim, false};
  } else if (lying && input.Value(ia::kEvasiveLeft) != 0.0f) {
    choice = {airborne ? ManAction::Stop : ManAction::EvasiveLeft, false};
    if (!airborne) sideSpeedWanted = tired * 1.1f - 1.7f;
  } else if (lying && input.Value(ia::kEvasiveRight) != 0.0f) {
    choice = {airborne ? ManAction::Stop : ManAction::EvasiveRight, false};
    if (!airborne) sideSpeedWanted = 1.7f - tired * 1.1f;
  } else if (lying && steep) {
    choice = {legs ? ManAction::PlayerStand : ManAction::PlayerCrouch, true};
  } else {
    chosen = false;
  }

  // 13. The walking move.
  if (!chosen) {
    if (walk || !(std::fabs(forward) >= 0.6f || std::fabs(side) >= 0.6f)) slow = true;
    int32_t forwardSign = 0;
    float sideZone = 0.1f;
    if (forward > 0.1f) {
      forwardSign = 1;
      sideZone = 0.5f;
    } else if (forward < -0.1f) {
      forwardSign = -1;
      sideZone = 0.5f;
    }
    const int32_t sideSign = SignOutside(side, sideZone);
    float limit = Type().Values().maxSpeed * kKmhToMs;
    if (std::fabs(leanZRot) + std::fabs(leanZRotWanted) > 0.5f) limit = std::min(limit, 2.5f);
    if (waterDepth > 0.6f) limit = std::min(limit, waterDepth > 1.0f ? 1.5f : 2.5f);
    float fastLimit = 5.0f;
    float slowLimit = 1.0f;
    const MoveInfoMan* const currentMove = ResolvedMove(ManState().movesState.primary.move);
    if (currentMove != nullptr && currentMove->actionMap) {
      fastLimit = currentMove->actionMap->limitFast;
      slowLimit = 0.6f * currentMove->actionMap->limitFast;
    }
    const float used = slow ? 0.5f * limit : limit;
    walkSpeedWanted = used * forward;
    sideSpeedWanted = used * side;
    const bool sprintRequest = sprint && (std::fabs(side) > 1.5f || std::fabs(forward) > 1.9f);
    int32_t speedClass = 1;
    if (lying) {
      speedClass = 1 + (sprintRequest ? 1 : 0);
      if (slow && speedClass == 1) speedClass = 0;
    } else {
      const bool sprintHere = sprintRequest && SlopeAllows(*this, stickForward, stickSide);
      speedClass = 1 + (sprintHere ? 1 : 0);
      if (slow && speedClass == 1) {
        speedClass = 0;
      } else if (!StrideAllows(*this, stickForward, stickSide)) {
        speedClass = 0;
      }
    }
    if (speedClass == 2 && !(limit >= fastLimit)) speedClass = 1;
    if (speedClass == 2) {
      // The fast class runs as fast as the input asks.
    } else if (speedClass == 1 && limit >= slowLimit) {
      walkSpeedWanted = std::clamp(walkSpeedWanted, -fastLimit, fastLimit);
      sideSpeedWanted = std::clamp(sideSpeedWanted, -fastLimit, fastLimit);
    } else {
      speedClass = 0;
      walkSpeedWanted = std::clamp(walkSpeedWanted, -slowLimit, slowLimit);
      sideSpeedWanted = std::clamp(sideSpeedWanted, -slowLimit, slowLimit);
    }
    const bool still = forwardSign == 0 && sideSign == 0;
    if (legs || lying || steep || swimming || still || InSuicideMove(*this)) {
      choice.action = kWalkingMoves[speedClass][forwardSign + 1][sideSign + 1 + (raised ? 3 : 0)];
      choice.discrete = false;
    } else {
      choice = {ManAction::Lying, true};
    }
  }

  // 14. Restraint follows the unit's captivity.
  const bool restrainedNow = !TestDominantMove(ManState(), [](const MoveInfoMan& move) { return !move.isRestrained; }) &&
                             ResolvedMove(DominantMove(ManState().movesState)) != nullptr;
  if (unit->captive <= 0 && restrainedNow) {
    const MoveInfoMan* const out = ResolvedMove(ActionMove(*this, ManAction::PlayerRestrainOut));
    if (out != nullptr && !out->isRestrained) choice = {ManAction::PlayerRestrainOut, choice.discrete};
  } else if (unit->captive > 0 && !restrainedNow) {
    const MoveInfoMan* const in = ResolvedMove(ActionMove(*this, ManAction::PlayerRestrainIn));
    if (in != nullptr && in->isRestrained) choice = {ManAction::PlayerRestrainIn, choice.discrete};
  }

  // 15. to 17. The request.
  int32_t move = ActionMove(*this, throwing ? ManAction::ThrowStart : choice.action);
  bool reselected = false;
  const bool chooseVariant = precision == 0 || precision == 1;
  if (deltaT != 0.0f && StepMoves(precision)) {
    move = -1;
  } else {
    const int32_t currentIndex = ManState().movesState.primary.move;
    const MoveInfoMan* const wanted = move != -1 ? ResolvedMove(move) : nullptr;
    const int32_t wantedPosition = wanted != nullptr ? static_cast<int32_t>(wanted->bodyPosition) : -1;
    const bool rises = wanted != nullptr && ((bodyPosition == 1 && wantedPosition == 0) ||
                                            (bodyPosition == 2 && (wantedPosition == 0 || wantedPosition == 1)));
    if ((bodyPosition == 1 || bodyPosition == 2) && move != -1 && move != currentIndex && rises &&
        !CanPlayMoveHere(move)) {
      if (mode != lastWeaponMode) {
        TurretContextEx context;
        context.weapons = GetWeaponsState();
        context.orientation = ManState().Orientation();
        SelectWeapon(context, lastWeaponMode, 0);
        reselected = true;
      }
      PlayMoveQueued(MoveRequest(ActionMove(*this, ManAction::CanNotMove)), chooseVariant);
    } else {
      PlayMoveQueued(MoveRequest(move), chooseVariant);
    }
  }
  // 18. What the network carries and the mode a refused rise returns to.
  netMove = move;
  if (!reselected && lastWeaponMode != mode) lastWeaponMode = mode;
}

// ---- the installed control ---------------------------------------------------------------------

bool SoldierPilots::HasAIUnit(const Soldier& soldier) const { return CurrentSoldierAIUnit().LeadsSoldier(soldier); }

bool SoldierPilots::IsPlayerSuspended() const { return CurrentSoldierWorld().IsPlayerSuspended(); }

void Soldier::UseQuickBarItems(const SoldierInput& input) {
  const int32_t slots = std::min(GetQuickBarSize(), input_action::kQuickBarKeys);
  for (int32_t slot = 0; slot < slots; ++slot) {
    if (!input.Active(input_action::kItem0 + slot) || IsDead()) continue;
    NetworkObject* const linked = GetEntityInQuickBar(slot);
    if (linked == nullptr || !linked->IsKindOf(NetworkObjectKind::InventoryItem)) continue;
    // The slot keeps its link after the item left this soldier: only what
    // he carries or holds now is used. Using may delete it (a placed
    // explosive).
    const Ref<InventoryItem> item(static_cast<InventoryItem*>(linked));
    if (item->IsDeleted() || (!HasOwnedEntity(item.Get()) && !HasEntityInHands(item.Get()))) continue;
    item->OnUsed(*this);
  }
}

void SoldierPilots::InputPilot(Soldier& soldier, float deltaT, int32_t precision) {
  const int32_t player = soldier.RemotePlayer();
  const SoldierInput input(CurrentSoldierWorld().PlayerInput(player), player);
  soldier.InputPilot(input, deltaT, precision);
}

void SoldierPilots::SuspendedPilot(Soldier& soldier, float deltaT, int32_t precision) {
  soldier.SuspendedPilot(deltaT, precision);
}

void SoldierPilots::ProxyPilot(Soldier& soldier, float deltaT, int32_t precision) {
  soldier.ProxyPilot(deltaT, precision);
}

void SoldierPilots::AIPilot(Soldier& soldier, float deltaT, int32_t precision) { soldier.AIPilot(deltaT, precision); }

void SoldierPilots::ControlZoom(Soldier& soldier, float deltaT, bool reset) {
  const int32_t player = soldier.RemotePlayer();
  const SoldierInput input(CurrentSoldierWorld().PlayerInput(player), player);
  soldier.ControlZoom(input, deltaT, reset);
}
