// A character on a ladder is not carried by its moves: it slides along the
// straight line between the ladder's two points at its climbing speed,
// while its moves only show the climbing. Taking, leaving and the queries
// of a ladder, and the ladder's control input.

#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "entities/turret_context.h"
#include "game/characters/input_actions.h"
#include "game/characters/man/man.h"
#include "models/lod_shape.h"
#include "src/physics/physics_character_ctrl.h"
#include "static_objects/building.h"

namespace man_ladder {
namespace {

// Speeds from -0.1 to 0.1 show the stop move, though the position still slides by them.
constexpr float kClimbDeadZone = 0.1f;
// The input actions of the climb and the head turn.
constexpr int32_t kMoveForward = 0;
constexpr int32_t kMoveBack = 1;
constexpr int32_t kMoveFastForward = 4;
constexpr int32_t kMoveSlowForward = 5;
constexpr int32_t kAimUp = 28;
constexpr int32_t kAimDown = 29;
constexpr int32_t kTurnRight = 30;
constexpr int32_t kTurnLeft = 31;
constexpr int32_t kLookLeft = 86;
constexpr int32_t kLookRight = 87;
constexpr int32_t kLookUp = 88;
constexpr int32_t kLookDown = 89;
// Two points nearer than this make no ladder: the climb would divide by
// its length.
constexpr float kShortestLadder = 1e-4f;

// The cast needs the kind test first, as the link can resolve to nothing or to an object of
// another kind.
Building* LadderHouse(const NetworkSoftLink& link) {
  NetworkObject* const target = link.Get();
  if (target == nullptr || !target->IsKindOf(NetworkObjectKind::Building)) return nullptr;
  return static_cast<Building*>(target);
}

// A unit that is dead or held in a state of no action (life state 1, or 4
// and above) lets go of the ladder; no unit holds nothing back.
bool UnitMayAct(const PersonBrain* unit) {
  if (unit == nullptr) return true;
  const int32_t state = unit->lifeState;
  return state == 0 || state == 2 || state == 3;
}

const char* ModelName(const Object& building) {
  const LODShape* const model = building.GetShape();
  return model != nullptr ? model->name.CStr() : "(no model)";
}

}  // namespace
}  // namespace man_ladder

// On failure both points are left untouched, so a caller must not read them.
bool Man::LadderWorldPoints(Vector3& top, Vector3& bottom) const {
  const Building* const house = man_ladder::LadderHouse(ladderBuilding);
  if (house == nullptr || ladderIndex < 0 || ladderIndex >= house->LadderCount()) return false;
  top = house->GetLadderPoint(ladderIndex, true);
  bottom = house->GetLadderPoint(ladderIndex, false);
  return true;
}

// False means that there is no ladder and nothing was done. True means that the step was fully
// handled, including the base simulation, even when the character let go during it.
bool Man::LadderStep(float deltaT, int32_t precision) {
  if (ladderBuilding.Get() == nullptr || ladderIndex < 0) return false;
  if (IsDestroyed()) {
    LeaveLadder();
  } else {
    ClimbLadder(deltaT, precision);
  }
  potentialCheckResult = kNoPotentialResult;
  Person::Simulate(deltaT, precision);
  UpdateFlagProxy(deltaT, precision);
  return true;
}

void Man::ClimbLadder(float deltaT, int32_t precision) {
  int32_t events = 0;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  float turn = 0.0f;
  // The displacement and turn of the moves are thrown away; the place on the ladder comes from
  // ladderPosition alone.
  const bool advanced = AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
  BasicSimulation(deltaT, precision);
  Vector3 top;
  Vector3 bottom;
  // With the building gone the moves have still advanced, but the body is not placed.
  if (!LadderWorldPoints(top, bottom)) return;
  AimStep(deltaT, advanced);
  const float length = (top - bottom).Size();
  if (!(length > man_ladder::kShortestLadder)) {
    if (const Building* const house = man_ladder::LadderHouse(ladderBuilding)) {
      LstF("Ladder %d of %s has no length: the character leaves it", ladderIndex, man_ladder::ModelName(*house));
    }
    LeaveLadder();
    return;
  }
  // The position is a fraction of the ladder, 0 at the bottom and 1 at the top, so speed is
  // divided by length: 1 for 0.05 s on a ladder of 10 adds 0.005.
  const float step = deltaT * ladderClimbSpeed / length;
  float position = ladderPosition + (std::isfinite(step) ? step : 0.0f);
  // An end counts as reached only when climbing toward it; a character that has just got on at the
  // top stands at 1 and must not be sent off at once.
  const bool topReached = position >= 1.0f && step > 0.0f;
  const bool bottomReached = position <= 0.0f && step < 0.0f;
  position = std::clamp(position, 0.0f, 1.0f);
  ladderPosition = position;
  if (!IsLocal()) {
    // A character that is not local gets its climbing direction from the change in position;
    // without a change the speed stays as it is.
    if (ladderPosition != ladderPositionLast) ladderClimbSpeed = ladderPosition > ladderPositionLast ? 1.0f : -1.0f;
    ladderPositionLast = ladderPosition;
  }

  const MoveInfoMan* const dominant = ResolvedMove(DominantMove(ManState().movesState));
  const bool onLadderMove = dominant != nullptr && dominant->onLadder;
  // This is also how a finished climb ends: reaching an end only queues the leaving move, and the
  // ladder is let go once the dominant move is no longer a ladder move.
  if (!onLadderMove || !man_ladder::UnitMayAct(AIUnit())) {
    if (IsLocal()) LeaveLadder();
    const ManAction off = IsLocal() ? ManAction::LadderOffTop : ManAction::LadderOnUp;
    PlayMoveQueued(MoveRequest(PrimaryMoveOf(GetActionEntry(off))), false);
    return;
  }
  ManAction climb = ManAction::Stop;
  if (ladderClimbSpeed < -man_ladder::kClimbDeadZone) climb = ManAction::Down;
  if (ladderClimbSpeed > man_ladder::kClimbDeadZone) climb = ManAction::Up;
  // The ends are tested after the speed so that leaving overrides climbing up or down.
  if (topReached) climb = ManAction::LadderOffTop;
  if (bottomReached) climb = ManAction::LadderOffBottom;
  const int32_t move = PrimaryMoveOf(GetActionEntry(climb));
  // An action without a move gives -1, and the current move goes on.
  if (move != -1) PlayMoveQueued(MoveRequest(move), false);

  Matrix4 frame = ManState().Transform();
  // Only the position is set, the facing stays: at 0.25 between heights 0 and 8 the body is at 2.
  frame.position = bottom + (top - bottom) * ladderPosition;
  Move(frame);
  UpdateAimAdjustments();
  UpdateAimPoints(ManState().Transform());
}

// Clears the whole ladder state, so calling it twice does no harm to that state. Without a
// controller it ends there; otherwise the controller is woken and fitted to what lies below.
void Man::LeaveLadder() {
  ladderBuilding.Set(nullptr);
  ladderSecondLink.Set(nullptr);
  ladderIndex = -1;
  onLadder = false;
  OnMoved();
  if (characterController == nullptr) return;
  characterController->SetSuspended(false);
  const float drop = characterController->CollisionLine(Vector3(0.0f, -1.0f, 0.0f));
  if (drop != 0.0f) {
    Vector3 position = characterController->GetTransform().position;
    // A result of 1 leaves the height as it is, and 0.6 lowers it by 0.4; zero has been sorted out
    // above.
    position.y += drop - 1.0f;
    characterController->SetPosition(position);
  }
}

// All checks come before the first change, so a refused ladder leaves the character as it was.
bool Man::TakeLadder(Object& building, int32_t ladder, bool atTop) {
  if (!building.IsKindOf(NetworkObjectKind::Building)) return false;
  const Building& house = static_cast<const Building&>(building);
  if (ladder < 0 || ladder >= house.LadderCount()) return false;
  const Vector3 top = house.GetLadderPoint(ladder, true);
  const Vector3 bottom = house.GetLadderPoint(ladder, false);
  if (!((top - bottom).Size() > man_ladder::kShortestLadder)) {
    LstF("Ladder %d of %s has no length: it cannot be climbed", ladder, man_ladder::ModelName(building));
    return false;
  }
  // Facing the ladder where the character stands; the climb then places it.
  Matrix4 frame = ManState().Transform();
  // The ladder's direction is given in the building's axes and has to be turned with the building.
  const Vector3 facing = building.GetVisualState().Orientation() * house.GetLadderDirection(ladder);
  frame.orientation.SetDirectionAndUp(facing, Vector3(0.0f, 1.0f, 0.0f));
  Move(frame);
  OnMoved();
  ladderBuilding.Set(&building);
  ladderIndex = ladder;
  onLadder = true;
  ladderPosition = atTop ? 1.0f : 0.0f;
  // Equal to the position, so that the first step sees no movement and derives no direction from
  // it.
  ladderPositionLast = ladderPosition;
  // Points away from the end where the character got on: down from the top, up from the bottom.
  ladderDirection = atTop ? -1 : 1;
  ladderClimbSpeed = 0.0f;
  return true;
}

// Lets go only of this very ladder; a request for another one changes nothing and returns false.
bool Man::LeaveLadder(Object& building, int32_t ladder) {
  if (!IsOnLadder(building, ladder)) return false;
  LeaveLadder();
  return true;
}

bool Man::IsOnLadder(const Object& building, int32_t ladder) const {
  return ladderBuilding.Get() == &building && ladderIndex == ladder;
}

// Also true while the current primary move is a ladder move, so it can hold for a time after the
// link has been cleared.
bool Man::IsClimbingLadder() const {
  if (ladderBuilding.Get() != nullptr && ladderIndex >= 0) return true;
  const MoveInfoMan* const current = ResolvedMove(ManState().movesState.primary.move);
  return current != nullptr && current->onLadder;
}

// A dominant move that forces the aim is enough by itself; otherwise it takes control of a vehicle
// or a ladder. Without a unit the answer is no.
bool Man::CanControlVehicleOrClimb() const {
  if (AIUnit() == nullptr) return false;
  if (!TestDominantMove(ManState(), [](const MoveInfoMan& move) { return !move.forceAim; })) return true;
  return HasVehicleControl() || ladderBuilding.Get() != nullptr;
}

// Kinds 0 and 2 are locked only during such control, the others in any case.
bool Man::IsViewKindLocked(int32_t kind) const { return CanControlVehicleOrClimb() || (kind != 0 && kind != 2); }

// Sets the speed that the climb uses. It must run again for each step's input, as it starts from
// zero and a missing input therefore stops a local character.
void Man::ProcessLadderInput(float deltaT, const ManInput* input) {
  if (ladderBuilding.Get() == nullptr) return;
  ladderClimbSpeed = 0.0f;
  if (!IsLocal()) return;
  headYRotWantedCont = 0.0f;
  headXRotWantedCont = 0.0f;
  // Neither a player's character nor the world's player, so there is no input to read.
  if (!HasPlayerId() && !IsWorldPlayer()) {
    // An AI climbs the way it took the ladder and looks ahead.
    ladderClimbSpeed = static_cast<float>(ladderDirection);
    headYRotWanted = 0.0f;
    headXRotWanted = 0.0f;
    lookYRotWanted = 0.0f;
    lookXRotWanted = 0.0f;
    ManState().turnAndAim.fill(0.0f);
    return;
  }
  if (input == nullptr) return;
  const auto value = [input](int32_t action) {
    // A value that is not finite counts as no input, so it cannot stay in the angles that are
    // summed up below.
    const float v = input->Value(action);
    return std::isfinite(v) ? v : 0.0f;
  };
  constexpr float kPi = 3.14159265f;
  // Opposite actions cancel out, and a full look to one side asks for pi.
  headYRotWantedCont = (value(man_ladder::kLookLeft) - value(man_ladder::kLookRight)) * kPi;
  headXRotWantedCont = (value(man_ladder::kLookDown) - value(man_ladder::kLookUp)) * kPi;
  float panAngle = 0.0f;
  float panRate = 0.0f;
  GetDirectionalInput(*input, deltaT, panAngle, panRate);
  if (std::isfinite(panRate)) headXRotWanted += panRate;
  headYRotWantedPan = panAngle;
  // Forward and fast forward together make 2, which is held to 1.
  ladderClimbSpeed = std::clamp((value(man_ladder::kMoveForward) - value(man_ladder::kMoveBack)) +
                                    (value(man_ladder::kMoveFastForward) - value(man_ladder::kMoveSlowForward)),
                                -1.0f, 1.0f);
  // These inputs are rates, so they are multiplied by the time and added up, while the look inputs
  // above are set anew each time.
  headYRotWanted += (value(man_ladder::kTurnLeft) - value(man_ladder::kTurnRight)) * deltaT;
  headXRotWanted += (value(man_ladder::kAimUp) - value(man_ladder::kAimDown)) * deltaT;
  // The weapon and the look follow where the head is turned.
  const Vector3 toward = ManState().Orientation() * GetHeadWantedDirection();
  // A zero direction cannot be normalised; weapon and look then stay where they were.
  if (toward.SquaredSize() > 0.0f) {
    TurretContextEx context;
    context.weapons = GetWeaponsState();
    context.orientation = ManState().Orientation();
    AimWeapon(context, Weapons().CurrentWeapon(), toward.Normalized());
    LookAtPoint(toward);
  }
  if (input->Active(input_action::kPersonView)) CurrentManSurroundings().OnPersonViewAction(*this);
}
