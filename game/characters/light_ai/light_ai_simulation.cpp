// The frame step of a light AI character: its graph runs and its root
// motion carries the body, its agent thinks, and the scheduler sets how
// often both happen; and the bone queries of its animated pose.

#include <algorithm>
#include <cmath>

#include "animation/anim_block_stream.h"
#include "animation/compiled/anim_graph_instance.h"
#include "core/math/quaternion.h"
#include "core/profiler/profiler.h"
#include "entities/ai_noise.h"
#include "entities/entity_world.h"
#include "game/characters/light_ai/light_ai.h"
#include "game/characters/light_ai/light_ai_step_periods.h"
#include "game/characters/man/character_anim_system.h"
#include "landscape/weather.h"
#include "models/lod_shape.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "src/physics/physics_character_ctrl.h"
#include "static_objects/marks.h"

namespace light_ai_simulation {
namespace {

// A bone chain longer than the pose is a broken parent table.
constexpr int32_t kMaxChain = ManVisualState::kMaxPoseBones;
// A foot on a road or more than this above the terrain leaves no mark.
constexpr float kRoadProbeRise = 0.1f;
constexpr float kRoadAbove = 0.01f;
constexpr float kFootprintAboveTerrain = 0.2f;

Matrix3 RotationOfEntry(const float (&rotation)[4]) {
  Matrix3 result;
  result.SetFromQuaternion(Quaternion(rotation[0], rotation[1], rotation[2], rotation[3]));
  return result;
}

// The bone's model-space frame: its local rotation and translation
// composed with each parent's up to the root.
Matrix4 ComposeLightAIBone(std::span<const zrn::AnimPoseEntry> pose, std::span<const int32_t> parents, int32_t bone) {
  Matrix4 result = kIdentityMatrix4;
  if (bone < 0 || static_cast<size_t>(bone) >= pose.size()) return result;
  result.orientation = RotationOfEntry(pose[bone].rotation);
  result.position = Vector3(pose[bone].position[0], pose[bone].position[1], pose[bone].position[2]);
  int32_t current = bone;
  for (int32_t depth = 0; depth < kMaxChain; ++depth) {
    const int32_t parent = static_cast<size_t>(current) < parents.size() ? parents[current] : -1;
    if (parent < 0 || static_cast<size_t>(parent) >= pose.size()) break;
    const Matrix3 parentRotation = RotationOfEntry(pose[parent].rotation);
    const Vector3 parentTranslation(pose[parent].position[0], pose[parent].position[1], pose[parent].position[2]);
    result.position = parentRotation * result.position + parentTranslation;
    result.orientation = parentRotation * result.orientation;
    current = parent;
  }
  return result;
}

float HeadingOfDirection(const Vector3& direction) { return std::atan2(direction.x, direction.z); }

}  // namespace
}  // namespace light_ai_simulation

void LightAI::Simulate(float deltaT, int32_t precision) {
  const ProfilerScope scope("SimLightAI", "LightAI::Simulate");
  if (IsAsleep()) return;
  // A bad step length would spread into the body and the graph.
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  if (characterController != nullptr && movesLayer.CollisionShapeChanged()) {
    const ILightAIBrains& brains = TheLightAIBrains();
    characterController->SetStepHeight(std::max(brains.NavigationStep(), characterController->GetStepHeight()));
    if (brains.NavigationSlopeLimit() > 0.0f) characterController->SetMaxSlope(brains.NavigationSlopeLimit());
    movesLayer.ClearCollisionShapeChanged();
  }
  if (HasAgentTemplate() || IsLocal() || !RemoteUpdateDue()) {
    SimulateFull(deltaT);
  } else {
    SimulateRemoteCopy(deltaT, precision);
  }
}

void LightAI::SimulateRemoteCopy(float deltaT, int32_t precision) {
  SetSecondaryPrecisions(0.2f);
  Man::Simulate(deltaT, precision);
  UpdateFlagProxy(deltaT, precision);
  ClearImpulses();
  potentialCheckResult = kNoPotentialResult;
}

void LightAI::SimulateFull(float deltaT) {
  if (characterController != nullptr) {
    zrn::Entity* lastContact = nullptr;
    const float impact = characterController->ConsumeImpulse(&lastContact) * kImpactDamageFactor;
    if (impact > kMinImpactDamage) Hit(nullptr, impact, Vector3());
    // The body takes a pending push as a change of its speed.
    if (ImpulseForce().SquaredSize() > 0.0f || ImpulseTorque().SquaredSize() > 0.0f) ApplyAccumulatedImpulses();
  }
  ManVisualState& current = ManState();
  if (characterController == nullptr) {
    // Without a controller (a type without agent template) the character
    // animates where it stands: the step's pose is its own, and the root
    // motion, which would move nothing, is not taken. No state is copied
    // for the step.
    StepGraph(deltaT, current, false);
    return;
  }
  ManVisualState moving(current);
  moving.SetTransform(characterController->GetTransform());
  current.SetTransform(moving.Transform());
  const bool moved = StepAnimation(deltaT, moving);
  // The pose the graph gave this step is the character's.
  TakePoseOf(moving, current);

  EmitPendingStep();
  {
    const ProfilerScope moveScope("SimLightAIMove", "LightAI::Simulate");
    Matrix4 wanted = moving.Transform();
    characterController->Move(wanted);
    Move(wanted);
    // The dedicated server reads no ground surface for the footsteps.
    if (!CurrentObjectNetwork().IsServer()) {
      const Vector3 position = wanted.position;
      const float dx = position.x - lastGroundRefresh_.x;
      const float dz = position.z - lastGroundRefresh_.z;
      if (dx * dx + dz * dz > kGroundRefreshDistance2) {
        RefreshGroundSlope();
        lastGroundRefresh_ = position;
      }
    }
    ManVisualState& after = ManState();
    after.SetSpeed(moving.Speed());
    after.SetAcceleration(moving.Acceleration());
    if (moved) UpdateAimPoints(after.Transform());
    coverGrassHeight = LightAISmoothedStep(coverGrassHeight, coverGrassHeightWanted, deltaT);
    Person::Simulate(deltaT, 0);
    UpdateFlagProxy(deltaT, 0);
    UpdateDamageSpheres(deltaT);
  }
}

void LightAI::EmitPendingStep() {
  if (pendingStep_ == 0) return;
  // A footstep is heard as loud as the ground under it makes it. Foot
  // marks are left only near a camera, which a dedicated server has not.
  TheAINoiseSink().AddNoise(this, ManState().Position(), Type().noiseStepStand, GetStepLoudness());
  LeaveStepMark(pendingStep_ == 1);
  pendingStep_ = 0;
}

bool LightAI::LeaveStepMark(bool rightFoot) {
  const ManVisualState& state = ManState();
  TrackScene& scene = TheTrackScene();
  if (!MarksNearCamera(scene, state.Position(), kFootMarkCameraDistance)) return false;
  const int32_t point = rightFoot ? Type().stepRPointIndex : Type().stepLPointIndex;
  const LODShape* const model = GetShape();
  if (point < 0 || model == nullptr || model->memoryLevel < 0) return false;
  const Vector3 foot = state.Transform().TransformPoint(AnimatePointIn(state, model->memoryLevel, point));
  // A road's surface lies on the terrain; the tracked vehicles' marks test
  // it the same way.
  const Vector3 raised(foot.x, foot.y + light_ai_simulation::kRoadProbeRise, foot.z);
  if (scene.RoadSurfaceHeight(raised) > scene.TerrainHeight(foot.x, foot.z) + light_ai_simulation::kRoadAbove) {
    return false;
  }
  ObjectLandscape& landscape = CurrentObjectLandscape();
  const float surface = landscape.RoadSurfaceY(foot.x, foot.z, nullptr, nullptr, nullptr, 0, this);
  if (surface - landscape.SurfaceY(foot.x, foot.z) > light_ai_simulation::kFootprintAboveTerrain) return false;
  const bool cloudLighting = TheWeatherModule().HasWeather() != 0;
  Matrix4 placed;
  placed.orientation.SetDirectionAndUp(state.Orientation().Direction(), Vector3(0.0f, 1.0f, 0.0f));
  placed.position = Vector3(foot.x, surface, foot.z);
  return LeaveFootMark(scene, rightFoot ? "footStepR" : "footStepL", placed, cloudLighting ? 1.0f : 0.5f,
                       cloudLighting ? 50.0f : 10.0f);
}

void LightAI::SimulateAI(float deltaT, int32_t precision) {
  const ProfilerScope scope("SimAILightAI", "LightAI::SimulateAI");
  if (IsAsleep()) return;
  if (agent_ != nullptr) agent_->Simulate(deltaT);
  Entity::SimulateAI(deltaT, precision);
}

void LightAI::TakePoseOf(const ManVisualState& stepped, ManVisualState& current) {
  current.packedPose = stepped.packedPose;
  current.poseFormat = stepped.poseFormat;
  current.poseSkeleton = stepped.poseSkeleton;
  current.poseBoneCount = stepped.poseBoneCount;
}

bool LightAI::StepAnimation(float deltaT, ManVisualState& state) { return StepGraph(deltaT, state, true); }

bool LightAI::StepGraph(float deltaT, ManVisualState& state, bool rootMotion) {
  if (!animGraphInstance) return false;
  const bool pathAgent = SteerByPathAgent(deltaT, state.Position(), state.Orientation().Direction());
  if (controller_ != nullptr) controller_->Update(deltaT);

  animGraphInstance->Update(deltaT);
  if (Type().animGraph) {
    state.SetPoseSkeleton(Type().animGraph->PoseSkeleton());
    // The pose holds a bone of the skeleton each: without the count the
    // bones a damage sphere or an attack's reach ask for all answer the
    // character's own place.
    state.poseBoneCount = static_cast<int32_t>(std::min(
        state.poseSkeleton.bones.size(), static_cast<size_t>(ManVisualState::kMaxPoseBones)));
  }
  zrn::AnimBlockWriter record;
  animGraphInstance->WritePoseCommands(record);
  TakeGraphRecord(std::span<const uint8_t>(record.Data(), record.Size()), state);

  if (!rootMotion) return true;
  float rotation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  float translation[3] = {0.0f, 0.0f, 0.0f};
  animGraphInstance->GetRootMotion(rotation, translation);
  if (IsLocal() && !ragdollActive) {
    const Vector3 displacement = state.Orientation() * Vector3(translation[0], translation[1], translation[2]);
    Matrix4 turned = state.Transform();
    turned.orientation = turned.orientation * light_ai_simulation::RotationOfEntry(rotation);
    state.SetTransform(turned);
    if (pathAgent) {
      agent_->MovePathAgent(state.Position() + displacement);
      if (const std::optional<Vector3> corrected = agent_->PathAgentPosition()) {
        state.SetPosition(Vector3(corrected->x, state.Position().y, corrected->z));
      }
    } else {
      state.SetPosition(state.Position() + displacement);
    }
    if (deltaT > 0.0f) {
      const Vector3 speed = displacement * (1.0f / deltaT);
      state.SetAcceleration((speed - state.Speed()) * (1.0f / deltaT));
      state.SetSpeed(speed);
    }
  }
  return true;
}

bool LightAI::SteerByPathAgent(float deltaT, const Vector3& position, const Vector3& direction) {
  if (agent_ == nullptr || !agent_->PathAgentPosition().has_value()) return false;
  agent_->MovePathAgent(position);
  agent_->TurnPathAgent(light_ai_simulation::HeadingOfDirection(direction));
  agent_->UpdatePathAgent(deltaT);
  if (controller_ != nullptr) {
    const Vector3 velocity = agent_->PathAgentVelocity();
    const float squared = velocity.x * velocity.x + velocity.z * velocity.z;
    const float speed = squared > std::numeric_limits<float>::min() ? std::sqrt(squared) : 0.0f;
    controller_->SetMovement(agent_->PathAgentDesiredHeading(), speed);
    controller_->SetTurn(agent_->PathAgentDesiredHeading(), agent_->PathAgentTurnRate());
  }
  return true;
}

bool LightAI::UpdateSimulationLOD(float distance2) {
  if (DeadFlag() || GetDamage() >= 1.0f) return false;
  const LightAIStepPeriods periods = LightAIStepPeriodsAt(distance2);
  SetSimulationPrecisions(periods.simulation, periods.ai);
  SetSecondaryPrecisions(periods.simulation);
  observerDistance2_ = distance2;
  return periods.awake;
}

Matrix4 LightAI::GetBoneTransform(int32_t bone) const {
  const ProfilerScope scope("GetBoneTransform", "LightAI::GetBoneTransform");
  if (bone == -1) return GetTransform();
  ManVisualState& state = ManState();
  {
    const ProfilerScope poseScope("GetAnimPose", "LightAI::GetBoneTransform");
    if (state.poseFormat != ManVisualState::kPoseReady) state.PreparePose();
  }
  const std::span<const zrn::AnimPoseEntry> pose(state.poseBones.data(),
                                                 static_cast<size_t>(std::max(state.poseBoneCount, 0)));
  return GetTransform() * light_ai_simulation::ComposeLightAIBone(pose, state.poseSkeleton.parents, bone);
}

Matrix4 LightAI::GetBoneModelTransform(int32_t bone) const {
  const zrn::AnimPoseSkeleton& skeleton = ManState().poseSkeleton;
  return light_ai_simulation::ComposeLightAIBone(skeleton.reference, skeleton.parents, bone);
}

Vector3 LightAI::GetBonePosition(int32_t bone) const {
  if (bone == -1) return Vector3();
  return GetBoneTransform(bone).position;
}
