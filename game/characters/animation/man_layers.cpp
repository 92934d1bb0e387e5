// The upkeep both animation layers share each frame, the requests of the
// primary layer, the step of a character seated in a vehicle and the start
// of the ragdoll at death.

#include <BulletCollision/CollisionShapes/btConvexShape.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/diagnostics.h"
#include "entities/entity_world.h"
#include "game/characters/actions/action_contexts.h"
#include "game/characters/animation/missing_layer_notice.h"
#include "game/characters/man/man.h"
#include "game/characters/man/man_head_layer.h"
#include "models/lod_shape.h"
#include "objects/engine_switches.h"
#include "objects/object_network.h"
#include "src/physics/bullet_ragdoll_controller.h"
#include "src/physics/bullet_world.h"
#include "src/physics/physics_character_ctrl.h"

namespace man_layers {
namespace {

constexpr float kTiredRate = 0.05f;
constexpr float kNoUnitEndurance = 5.0f;
// A corpse's metabolism runs down to nothing in half an hour.
constexpr float kMetabolismSeconds = 0.5f * 60.0f * 60.0f;
constexpr float kDirectSpeechRangeSquared = 50.0f * 50.0f;
constexpr int32_t kAnimChangedEvent = 11;
constexpr float kWeightEpsilon = 0.000001f;


// The ragdoll: the skeleton it is made for, its definition, total mass and
// collision group, and the event bits the body reports with.

constexpr const char* kRagdollSkeleton = "Zkl2_ManSkeleton";
constexpr const char* kRagdollDefinition = "humanoidtest";
constexpr float kRagdollMass = 110.0f;
constexpr int32_t kRagdollGroup = 4096;
constexpr uint32_t kRagdollEvents = 0x4030;
// The character controller's collision group, and the model's physics
// geometry read for it.
constexpr int32_t kControllerGroup = 16;
constexpr float kControllerGeometryGroup = 16.0f;

btConvexShape* ConvexShapeOf(btCollisionShape* shape) {
  return shape != nullptr && shape->isConvex() ? static_cast<btConvexShape*>(shape) : nullptr;
}

}  // namespace
}  // namespace man_layers

bool Man::OnDedicatedServer() {
  return CurrentObjectNetwork().IsServer() && CurrentEntityWorld().GetRealPlayer() == nullptr;
}

float Man::EnduranceFactor() const {
  if (IsPlayer()) return 1.0f;
  const PersonBrain* const unit = AIUnit();
  if (unit == nullptr) return man_layers::kNoUnitEndurance;
  // A skill of 0 would stretch a duty without bound.
  return unit->skill > 0.01f ? 1.0f / unit->skill : 100.0f;
}

void Man::OnAnimChanged(const char* moveName) {
  OnEventWithObjectAndText(man_layers::kAnimChangedEvent, this, moveName);
}

void Man::BasicSimulation(float deltaT, int32_t precision) {
  ManVisualState& state = ManState();
  const bool dead = IsDestroyed();

  float duty = BlendMoveMember(state, &MoveInfoMan::duty, 0.0f);
  // Most moves ask no duty: the unit, a separate object, is then not read.
  if (duty > 0.0f) duty *= AIUnit() != nullptr ? EnduranceFactor() : man_layers::kNoUnitEndurance;
  tired = std::clamp(tired + duty * man_layers::kTiredRate * deltaT, 0.0f, 1.0f);

  metabolismFactor = dead ? std::max(metabolismFactor - deltaT / man_layers::kMetabolismSeconds, 0.0f) : 1.0f;

  const Object* const camera = CurrentEntityWorld().GetCameraObject();
  directSpeakingAudible =
      camera != nullptr &&
      (camera->GetVisualState().Position() - state.Position()).SquaredSize() <= man_layers::kDirectSpeechRangeSquared;

  bool speaking = false;
  if (radioSentence) {
    // The sentence layer does not report an end yet: a corpse drops it.
    if (dead) radioSentence = nullptr;
    speaking = true;
  } else {
    speaking = voiceActive != nullptr;
  }
  ManHeadLayer* const headLayer = InstalledManHeadLayer();
  const bool lipSync = head.face.HasLipSyncFrames() || (headLayer != nullptr && headLayer->HasLipSyncFrames(*this));
  head.SetSpeaking(!lipSync && speaking && !speechRestricted);
  if (precision <= 0) {
    head.face.SetWantedGrimace(grimace.wantedGrimace);
    head.face.Simulate(deltaT, precision, dead);
    if (headLayer != nullptr) headLayer->Simulate(*this, head, deltaT, precision, dead);
  }

  if (dead) {
    leanZRotWanted = 0.0f;
    turnSpeedWanted = 0.0f;
    const MoveInfoMan* const current = ResolvedMove(state.movesState.primary.move);
    if (current == nullptr || !current->terminal) {
      const int32_t move = PrimaryMoveOf(GetActionEntry(ManAction::Die));
      if (move != -1) {
        Ref<ActionContextDefault> context(new ActionContextDefault());
        context->function = context_function::kVisualEffect;
        PlayMoveQueued(MoveRequest(move, context), precision < 2);
      }
      movesLayer.ClearFinishRequests();
    }
    if (precision <= 0 && headType) {
      head.SetDefaultGrimace(headType->StateGrimace(GrimaceState::Dead));
      grimace.wantedGrimace = -1;
    }
  }
}

bool Man::PlayMove(MoveRequest request) {
  const MovesTypeMan* const type = Type().moveType.Get();
  if (type == nullptr) return false;
  MoveState& state = ManState().movesState;
  bool changed = false;
  const bool accepted = movesLayer.SetTarget(state, *type, changed, std::move(request));
  if (changed) OnAnimChanged(movesLayer.GetFinalMoveName(state, *type));
  return accepted;
}

bool Man::RequestMove(MoveRequest request) {
  const int32_t move = request.move;
  if (!PlayMove(std::move(request))) return false;
  moveWanted = move;
  return true;
}

void Man::PlayStopMove() {
  MoveState& state = ManState().movesState;
  if (!state.primary.context) {
    movesLayer.CancelFinishRequest();
    return;
  }
  const Ref<ActionContextBase> finished = state.primary.context;
  state.primary.context = nullptr;
  PerformContext(finished.Get());
  int32_t move = -1;
  const MoveInfoMan* const current = ResolvedMove(state.primary.move);
  if (current != nullptr && current->actionMap) {
    move = PrimaryMoveOf(GetActionMapEntry(*current->actionMap, ManAction::Stop));
  } else if (Type().moveType) {
    // Without an action map: the moves type's default one, else the
    // default move.
    const ActionMapEntry entry = GetActionEntry(ManAction::Stop);
    move = entry.move != -1 || entry.secondary != 0 ? PrimaryMoveOf(entry) : GetDefaultMove();
  }
  if (move == -1) return;
  netMove = move;
  PlayMoveQueued(MoveRequest(move), true);
}

void Man::SimulateInVehicle(float deltaT, int32_t precision, float vehicleFactor) {
  AgeVisualStates(deltaT);
  StepMoveVariant(precision < 2);
  if (StepIdleLook(deltaT)) UpdateAimAdjustments();
  StepMoves(precision);
  int32_t events = 0;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  float turn = 0.0f;
  AdvanceMoves(events, offsetX, offsetZ, turn, deltaT * vehicleFactor, precision);
  BasicSimulation(deltaT, precision);
}

void Man::ResetGestureLayer() {
  const MovesTypeGestureMan* const gestures = Type().gestureType.Get();
  if (gestures == nullptr) return;
  ManVisualState& state = ManState();
  state.gestureWeight = 0.0f;
  gesturesLayer.Reset(state.gesturesState, *gestures, MoveRequest(-1));
}

zrn::PhysicsController* Man::StartRagdoll() {
  if (ragdollActive || suicideCommitted) return nullptr;
  if (OnDedicatedServer()) {
    // No body to throw about: the held item goes where the one inventory
    // move takes it (a free place, else the ground), never out of the world.
    if (GetEntityInHands() != nullptr) ReturnItemInHandsToInventory();
    return nullptr;
  }
  const LODShape* const model = GetShape();
  if (model == nullptr || model->skeletonSource == nullptr ||
      std::strcmp(model->skeletonSource->GetName().CStr(), man_layers::kRagdollSkeleton) != 0) {
    return nullptr;
  }
  // Only a Bullet world keeps ragdolls.
  auto* const world = dynamic_cast<zrn::BulletWorld*>(GetPhysicsWorld());
  if (world == nullptr) return nullptr;
  zrn::BulletRagdollController* const ragdoll =
      zrn::CreateRagdoll(*world, this, man_layers::kRagdollDefinition, man_layers::kRagdollMass,
                         man_layers::kRagdollGroup);
  if (ragdoll == nullptr) return nullptr;
  // The ragdoll took the place of the character's controller.
  characterController = nullptr;
  controllerGeometry = nullptr;
  const int32_t bones = ragdoll->BoneCount();
  ragdollBoneCount = static_cast<uint32_t>(bones);
  ragdollBoneMatrices = std::make_unique<Matrix4[]>(static_cast<size_t>(bones));
  ragdollBoneIndices = std::make_unique<int32_t[]>(static_cast<size_t>(bones));
  for (int32_t bone = 0; bone < bones; ++bone) {
    ragdollBoneMatrices[static_cast<size_t>(bone)] = kIdentityMatrix4;
    ragdollBoneIndices[static_cast<size_t>(bone)] = ragdoll->Bone(bone).SkeletonBone();
  }
  SetEventMask(man_layers::kRagdollEvents);
  world->AddRagdoll(*ragdoll, *ragdoll);
  // The blow that killed the character throws the body.
  ragdoll->ApplyImpulse(ImpulseForce(), true);
  ClearImpulses();
  physicsActiveAtRagdoll = HasActivePhysics();
  SwitchToAction(0.0f, -1);
  ragdollActive = true;
  return ragdoll;
}

void Man::CreatePhysics() {
  // Only the newer character engine walks through a controller; without
  // it the moves and the potential checks carry the body.
  if (!CurrentEngineSwitches().UseNewChar() || characterController != nullptr || ragdollActive) return;
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (world == nullptr) return;
  const ManType::MoveCollisionShapes* const shapes = GetMoveCollisionShapes(-1);
  if (shapes == nullptr) return;
  // Shape A stands on the step, shape B reaches down toward the feet.
  zrn::CharacterParameters parameters;
  parameters.shapes.sweepShape = man_layers::ConvexShapeOf(shapes->shapeA);
  parameters.shapes.bodyShape = man_layers::ConvexShapeOf(shapes->shapeB);
  parameters.shapes.stepHeight = shapes->base;
  parameters.layerMask = man_layers::kControllerGroup;
  parameters.mass = GetMass();
  parameters.leadProbe = false;
  characterController = world->CreateCharacterController(this, GetTransform(), &parameters, false);
  if (characterController == nullptr) return;
  if (LODShape* const model = GetShape()) {
    controllerGeometry = model->GetPhysicsGeometry(man_layers::kControllerGeometryGroup, false).Get();
  }
}

void Man::SimulateLight(float deltaT, int32_t precision) {
  int32_t events = 0;
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  float turn = 0.0f;
  AdvanceMoves(events, offsetX, offsetZ, turn, deltaT, precision);
  Person::Simulate(deltaT, precision);
  BasicSimulation(deltaT, precision);
  UpdateFlagProxy(deltaT, precision);
  ClearImpulses();
  potentialCheckResult = kNoPotentialResult;
}
