#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "game/characters/man/man.h"
#include "src/physics/physics_character_ctrl.h"

namespace man_controller_step {
namespace {

constexpr float kRemotePeriod = 0.2f;

// Upright, turned about the vertical axis by angle (radians, negative to
// the right), as the controller keeps its body.
void TurnUpright(Matrix4& frame, float angle) {
  if (angle == 0.0f) return;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  const Vector3 direction = frame.orientation.Direction();
  const Vector3 turned(direction.x * c + direction.z * s, 0.0f, -direction.x * s + direction.z * c);
  frame.orientation.SetDirectionAndUp(turned.Normalized(), Vector3(0.0f, 1.0f, 0.0f));
}

}  // namespace
}  // namespace man_controller_step

void Man::SimulateWithController(float deltaT, int32_t precision) {
  const ProfilerScope scope("manCtrl", "Man::SimulateWithController");
  // The controller's shapes follow the move's through the physics layer;
  // the request is taken so that it is not repeated every step.
  if (movesLayer.CollisionShapeChanged()) movesLayer.ClearCollisionShapeChanged();
  if (externalTimeStep) deltaT = ExternalClockStep();
  // Only an item on its way starts a change here: the hands keep what the
  // inventory put in them without naming it on its way.
  if (GetEntityTakenToHands() != nullptr) UpdateHandsChange();
  if (LadderStep(deltaT, precision)) return;

  if (!IsLocal() && RemoteUpdateDue()) {
    SetSecondaryPrecisions(man_controller_step::kRemotePeriod);
    int32_t events = 0;
    float offsetX = 0.0f;
    float offsetZ = 0.0f;
    float turn = 0.0f;
    AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
    Person::Simulate(deltaT, precision);
    UpdateFlagProxy(deltaT, precision);
    ClearImpulses();
    potentialCheckResult = kNoPotentialResult;
    return;
  }

  ChooseSimulationPeriods(precision);
  const float leanBefore = leanZRot;
  StepLean(deltaT);
  const bool leanChanged = leanZRot != leanBefore;

  ManVisualState moving(ManState());
  moving.SetTransform(characterController->GetTransform());
  float turn = 0.0f;
  const bool moved = MoveStep(moving, turn, deltaT, precision);
  SyncControllerState(moving);
  // The controller keeps its body upright: the turn is made here, then
  // the move goes through the controller, which writes back where the
  // collision let the body go.
  Matrix4 wanted = moving.Transform();
  man_controller_step::TurnUpright(wanted, turn);
  characterController->Move(wanted);
  moving.SetTransform(wanted);
  AimStep(deltaT, moved);
  UpdateSleep();
  EmitStepNoise();
  ClearImpulses();
  FinishMovedStep(moving, moved || leanChanged, deltaT);
  UpdateSurface(ManState().Position());
  SlopeSpeedStep();
  SimulateDrowning(deltaT);
  SwimStep(deltaT);
  Person::Simulate(deltaT, precision);
  UpdateFlagProxy(deltaT, precision);
}

void Man::MoveToThroughController(const Vector3& position) {
  Matrix4 frame = ManState().Transform();
  frame.position = position;
  if (characterController != nullptr) {
    // The controller may not stand exactly where asked: its answer counts.
    characterController->SetPosition(position);
    frame.position = characterController->GetTransform().position;
  }
  Move(frame);
}
