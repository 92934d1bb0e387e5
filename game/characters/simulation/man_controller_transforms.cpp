// The character's placement through its physics controller when it has
// one, the free-space tests of the control step, and the move-state,
// damage and small state queries of the simulation side.

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "src/physics/physics_character_ctrl.h"

namespace man_controller_transforms {
namespace {

constexpr float kStepOverHeight = 1.2f;
constexpr float kStepOverReach = 1.5f;
constexpr float kStepOverDrop = 2.0f;
constexpr float kStepOverTolerance = 0.3f;
constexpr float kFreeSpaceHeight = 0.5f;
constexpr float kFreeSpaceReach = 1.5f;
constexpr float kInjuryHitPoint = 0.3f;
constexpr float kInjuryTotal = 0.05f;
constexpr float kMaxOwnNoise = 100.0f;
constexpr float kSmallPushOut = 0.25f;
// The world's margin around a landing object, and the reach beyond it.
constexpr float kLandingMargin = 0.3f;
constexpr float kLandingReach = 2.0f;

bool LineIsFree(const Man& man, const Vector3& from, const Vector3& to) {
  Vector3 hit;
  return !CurrentObjectLandscape().FirstObjectHitOnLine(from, to, &man, nullptr, hit);
}

// GetMoveBounds fills six floats: the first three become the first corner of the box and the last
// three the second, in the order CharacterBox takes them.
zrn::CharacterBox MoveBox(const Man& man, int32_t move) {
  float bounds[6];
  man.GetMoveBounds(bounds, move);
  return zrn::CharacterBox{Vector3(bounds[0], bounds[1], bounds[2]), Vector3(bounds[3], bounds[4], bounds[5])};
}

}  // namespace
}  // namespace man_controller_transforms

// With a controller the request goes to the controller first, and the base is then moved to the
// transform read back from it. Passing the requested transform straight to the base would let the
// body and its controller stand in different places.
void Man::Move(const Matrix4& transform) {
  if (characterController == nullptr) {
    Person::Move(transform);
    return;
  }
  characterController->SetTransform(transform);
  Person::Move(characterController->GetTransform());
}

// Changes the position alone. The controller's own transform is the starting frame, so its
// orientation survives, and the landscape gets the position the controller reports afterwards,
// which may differ from the one asked for.
void Man::MovePosition(const Vector3& position) {
  if (characterController == nullptr) {
    CurrentObjectLandscape().MoveObjectTo(*this, position);
    return;
  }
  Matrix4 frame = characterController->GetTransform();
  frame.position = position;
  characterController->SetTransform(frame);
  CurrentObjectLandscape().MoveObjectTo(*this, characterController->GetTransform().position);
}

// Unlike MovePosition, nothing is read back here: the controller and the landscape both receive
// exactly the position asked for.
void Man::MovePositionDirect(const Vector3& position) {
  if (characterController != nullptr) characterController->SetPosition(position);
  CurrentObjectLandscape().MoveObjectTo(*this, position);
}

// Same read-back as Move, but the controller takes the transform through SetTransformDirect.
void Man::Teleport(const Matrix4& transform) {
  if (characterController == nullptr) {
    Person::Move(transform);
    return;
  }
  characterController->SetTransformDirect(transform);
  Person::Move(characterController->GetTransform());
}

bool Man::CanStepOver() const {
  if (!AreLegsUsable()) return false;
  const Matrix4& frame = ManState().Transform();
  const Vector3 forward = frame.orientation.Direction();
  if (characterController != nullptr) {
    return characterController->CollisionLine(forward * man_controller_transforms::kStepOverReach) >= 1.0f;
  }
  const Vector3 up(0.0f, 1.0f, 0.0f);
  const Vector3 from = frame.position + up * man_controller_transforms::kStepOverHeight;
  const Vector3 ahead = from + forward * man_controller_transforms::kStepOverReach;
  if (!man_controller_transforms::LineIsFree(*this, from, ahead)) return false;
  // Down from there: what is met first, an object or the walkable ground.
  const Vector3 below = ahead - up * man_controller_transforms::kStepOverDrop;
  Vector3 hit;
  // Far below any real height, so that "nothing met" falls under below.y in the test further down.
  // Otherwise the higher of object and ground counts.
  float metAt = -1e10f;
  if (CurrentObjectLandscape().FirstObjectHitOnLine(ahead, below, this, nullptr, hit)) metAt = hit.y;
  const float ground = CurrentObjectLandscape().RoadSurfaceYBelow(ahead, nullptr, nullptr, false, this);
  if (ground >= below.y) metAt = std::max(metAt, ground);
  if (metAt < below.y) return true;
  return std::fabs(metAt - frame.position.y) <= man_controller_transforms::kStepOverTolerance;
}

bool Man::HasFreeSpaceAround(int32_t move) const {
  if (characterController != nullptr) {
    return characterController->TestFreeSpace(man_controller_transforms::MoveBox(*this, move));
  }
  const Matrix4& frame = ManState().Transform();
  const Vector3 from = frame.position + Vector3(0.0f, man_controller_transforms::kFreeSpaceHeight, 0.0f);
  const Vector3 reach = frame.orientation.Direction() * man_controller_transforms::kFreeSpaceReach;
  return man_controller_transforms::LineIsFree(*this, from, from + reach) ||
         man_controller_transforms::LineIsFree(*this, from, from - reach);
}

// Goes by the up degree alone: the value that counts as idle is Dead.
bool Man::IsMoveStateIdle() const { return CurrentUpDegree() == static_cast<int32_t>(UpDegree::Dead); }

// An inclusive range over UpDegree, so it depends on the order of that enum: a value inserted
// between BinocLying and HandGunLying would count as a transition too.
bool Man::IsMoveStateTransition() const {
  const int32_t upDegree = CurrentUpDegree();
  return upDegree >= static_cast<int32_t>(UpDegree::BinocLying) &&
         upDegree <= static_cast<int32_t>(UpDegree::HandGunLying);
}

bool Man::IsMoveStateStep() const { return CurrentUpDegree() == static_cast<int32_t>(UpDegree::Swimming); }

// A captive in the RestrainedStill up degree counts whatever its move says. In other cases the
// flag of the current primary move decides, and a move that can't be resolved gives false.
bool Man::IsInSuicideMove() const {
  const PersonBrain* const unit = AIUnit();
  if (unit != nullptr && unit->captive != 0 && CurrentUpDegree() == static_cast<int32_t>(UpDegree::RestrainedStill)) {
    return true;
  }
  const MoveInfoMan* const current = ResolvedMove(ManState().movesState.primary.move);
  return current != nullptr && current->isSuicide;
}

// Without a controller the move is tried out in the live state: it is written into the primary
// slot, validated there, and the previous move is put back before returning. An early return
// between the two writes would leave the character in the tested move.
bool Man::CanPlayMoveHere(int32_t move) {
  if (characterController != nullptr) {
    return characterController->TestFreeSpace(man_controller_transforms::MoveBox(*this, move));
  }
  ManVisualState& state = ManState();
  const int32_t kept = state.movesState.primary.move;
  state.movesState.primary.move = move;
  Vector3 pushOut;
  float depth = ValidatePotentialState(state, false, &pushOut, false);
  // The limit is compared with a squared length, so it stands for a push shorter than 0.5: a push
  // of 0.4 (0.16) gets a second test from the shifted place, one of 0.6 (0.36) does not. The shift
  // is made on a copy, so the character itself doesn't move.
  if (depth > 0.0f && pushOut.SquaredSize() < man_controller_transforms::kSmallPushOut) {
    ManVisualState shifted(state);
    shifted.SetPosition(shifted.Position() + pushOut);
    depth = ValidatePotentialState(shifted, false, nullptr, false);
  }
  state.movesState.primary.move = kept;
  return depth == 0.0f;
}

float Man::GetInjury() const {
  if (IsDestroyed()) return 0.0f;
  const ManType& type = Type();
  float worst = 0.0f;
  for (const int32_t index : {type.hitBodyIndex, type.hitHandsIndex, type.hitHeadIndex, type.hitLegsIndex}) {
    if (index >= 0) worst = std::max(worst, GetHitPointDamage(index));
  }
  if (worst >= man_controller_transforms::kInjuryHitPoint) return worst;
  const float total = GetDamage();
  return total > man_controller_transforms::kInjuryTotal ? std::min(total, 1.0f) : 0.0f;
}

void Man::OnNoiseHeard(float amount, float strength) {
  const float added = amount * strength;
  // A NaN would pass through std::min and stay in the running sum for good.
  if (!std::isfinite(added)) return;
  ownNoise = std::min(ownNoise + added, man_controller_transforms::kMaxOwnNoise);
}

// Has an effect on the server only; elsewhere the flag keeps its value.
void Man::ClearSwimming() {
  if (CurrentObjectNetwork().IsServer()) swimming = false;
}

void Man::ResetContacts() {
  SetObjectContact(false);
  SetLandContact(false);
  collisionWithMovable = false;
  UpdateAimPoints(ManState().Transform());
}

// A type that lists no kinds matches every name; otherwise the comparison ignores case.
bool Man::HasIdentityType(const RString& name) const {
  const AutoArray<RString>& kinds = Type().identityTypes;
  if (kinds.Size() == 0) return true;
  for (const RString& kind : kinds) {
    if (strcasecmp(kind.CStr(), name.CStr()) == 0) return true;
  }
  return false;
}

// Writes the height into the caller's transform and returns it; the character itself is not moved.
// The search starts 0.5 above the position, so a point sunk slightly into the surface still finds
// it.
float Man::PlaceOnSurface(Matrix4& transform) {
  const float height = CurrentObjectLandscape().RoadSurfaceYBelow(transform.position + Vector3(0.0f, 0.5f, 0.0f),
                                                                  nullptr, nullptr, true, this);
  transform.position.y = height;
  return height;
}

// In free fall the speed counts in full; otherwise it is scaled by the blended value of the
// current moves.
Vector3 Man::GetMovementVector() const {
  const ManVisualState& state = ManState();
  if (fallingFree) return state.Speed();
  return state.Speed() * BlendMoveValue(state, MoveAnimationKind, 0.0f);
}

Vector3 Man::ModelToWorld(const Vector3& point) const { return ManState().Transform().TransformPoint(point); }

bool Man::IsNextAmmoMissileWithValidMode() const { return GetUsableWeaponMode().IsValid() && IsNextAmmoMissile(); }

// Returns 0 and leaves out untouched when the point is too far or the blended moves have no land
// value. The distance allowed grows with the radius, 3.3 for a radius of 1, while the value
// returned on success is 2.3 for every radius.
float Man::GetLandingPoint(const Vector3& point, float radius, Vector3& out) const {
  const ManVisualState& state = ManState();
  const float reach = man_controller_transforms::kLandingMargin + radius + man_controller_transforms::kLandingReach;
  if ((point - state.aimPointPosition).SquaredSize() > reach * reach) return 0.0f;
  if (!(BlendMoveValue(state, MoveOnLand, 0.0f) > 0.0f)) return 0.0f;
  out = state.aimPointPosition;
  return man_controller_transforms::kLandingMargin + man_controller_transforms::kLandingReach;
}

// The base handles the hit first, so that the check sees the damage as it stands afterwards and
// can start the death.
void Man::OnHitByVehicle(Object* vehicle, float impact, bool suppress) {
  Person::OnHitByVehicle(vehicle, impact, suppress);
  CheckDestroyed();
}

void Man::VisitBrain(const std::function<void(PersonBrain&)>& visit) const {
  if (PersonBrain* const unit = Brain()) visit(*unit);
}

// Without a controller the request is dropped, not kept for one created later.
void Man::SetControllerFlags(uint32_t flags, bool value) {
  if (characterController != nullptr) characterController->SetControlFlags(flags, value);
}
