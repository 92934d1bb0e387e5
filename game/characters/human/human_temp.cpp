#include "game/characters/human/human_temp.h"

#include <cmath>
#include <span>
#include <string>

#include "animation/animation_system.h"
#include "core/diagnostics.h"
#include "core/strings/interned_string.h"
#include "entities/weapons_state.h"
#include "game/characters/animphys/anim_phys_model_bones.h"
#include "modelanim/skeletal/animated_model_view.h"
#include "modelanim/skeletal/animation_blend.h"
#include "modelanim/skeletal/skeleton.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_landscape.h"
#include "resources/meshes/mesh_object.h"
#include "src/physics/physics_world.h"

namespace human_temp_impl {
namespace {

// The creator a saved state's other main command is handed; in this system
// it makes nothing, so such a load fails.
struct HumanTempStateCreator final : gamelib::AnimPhysAgent::SLoadStateCommandCreator {
  explicit HumanTempStateCreator(const void* data) : creatorData(data) {}
  const void* creatorData;
};

// The type of a script "Human" made under a type that is no human type: it
// lives as long as the program and makes characters without an agent.
HumanType& TypelessHumanType() {
  static HumanType* const type = [] {
    LstF("Human: a script object made without a human character type gets an empty one");
    auto* const made = new HumanType(ParamEntryPtr());
    made->AddRef();
    return made;
  }();
  return *type;
}

}  // namespace
}  // namespace human_temp_impl

HumanTemp::HumanTemp(HumanType& type, bool fullCreate, const CreationRecord& record)
    : Soldier(type, fullCreate, record), humanType_(&type) {
  const gamelib::AnimPhysAgentType* const agentType = type.AgentType();
  if (agentType != nullptr && agentType->CanMakeAgents()) agent_ = gamelib::AnimPhysAgent::Create(*agentType, this);
  if (!agent_) {
    if (type.FirstPoselessCharacter()) {
      LstF("HumanTemp: %s has no animation graph, its characters have no pose", type.GetClassName().CStr());
    }
    return;
  }
  if (const zrn::MeshObject* const mesh = agentType->GetMeshObject()) agent_->BindMesh(*mesh);
  BuildBoneAttachments();
}

HumanTemp::~HumanTemp() { ReleaseCommands(); }

void HumanTemp::BuildBoneAttachments() {
  const LODShape* const shape = GetShape();
  const zrn::AnimationSystem* const bones = zrn::CurrentAnimationSystem();
  attachments_.Build(
      humanType_->Config().Attachments(),
      [shape](std::string_view name) {
        if (shape == nullptr) return -1;
        // The skeleton's bone names are interned: the name is too.
        return shape->FindSkeletonBone(InternedString(std::string(name).c_str()).GetRString());
      },
      [bones](std::string_view name) { return bones != nullptr ? bones->FindBoneIndex(name) : -1; });
}

bool HumanTemp::CreateCharacterController() {
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (world == nullptr) return false;
  return CreateCharacterController(*world, &CurrentObjectLandscape());
}

bool HumanTemp::CreateCharacterController(zrn::PhysicsWorld& world, const ObjectLandscape* land) {
  const LODShape* const shape = GetShape();
  if (!agent_ || shape == nullptr || shape->geometryLevel < 0) return false;
  const Shape* const geometry = shape->LevelShape(shape->geometryLevel);
  if (geometry == nullptr) return false;
  const gamelib::AnimPhysBox box = HumanControllerBox(geometry->BoxMinimum(), geometry->BoxMaximum());
  return agent_->CreatePhysics(world, land, box, shape->mass, kControllerLayerMask, false);
}

void HumanTemp::GetBoneTransform(int32_t /*level*/, Matrix4& out, int32_t modelBone) const {
  if (!agent_ || modelBone < 0) return;
  attachments_.GetBoneTransform(*agent_, modelBone, out);
}

Matrix4 HumanTemp::GetBoneTransform(int32_t level, int32_t bone) const {
  Matrix4 transform = kIdentityMatrix4;
  GetBoneTransform(level, transform, bone);
  return transform;
}

bool HumanTemp::GetGraphBoneTransform(int32_t graphBone, BoneSpace space, Matrix4& out) const {
  const gamelib::AnimPhysAgentAnimBinderP3D* const binder = agent_ ? agent_->Binder() : nullptr;
  if (binder == nullptr || graphBone < 0) return false;
  zrn::AnimBoneTransform bone;
  const bool found = space == BoneSpace::kLocal ? binder->GetLocalTransform(graphBone, bone)
                                                : binder->GetModelTransform(graphBone, bone);
  if (!found) return false;
  const Matrix4 transform = gamelib::AnimPhysTransformOf(bone.rotation, bone.translation);
  out = space == BoneSpace::kWorld ? GetTransform() * transform : transform;
  return true;
}

bool HumanTemp::AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  return gamelib::FillCharacterModelBones(*this, agent_.get(), matrices, model, level);
}

bool HumanTemp::GetAimDirection(Vector3& out) const {
  if (IsDead()) return false;
  if (CanAimWeapon()) {
    const WeaponModePtr mode = GetUsableWeaponMode();
    if (mode.IsValid()) {
      out = GetWeaponDirectionIn(ManState(), mode);
      return true;
    }
  }
  Matrix3 pitch;
  pitch.SetRotationX(-lookXRot);
  Matrix3 yaw;
  yaw.SetRotationY(lookYRot);
  out = GetTransform().orientation * (yaw * (pitch * Vector3(0.0f, 0.0f, 1.0f)));
  return true;
}

bool HumanTemp::WriteAnimState(zrn::COutputStream& stream) const {
  return agent_ && agent_->SaveState(stream, kAnimStateMask);
}

bool HumanTemp::ReadAnimState(zrn::CInputStream& stream, const void* creatorData) {
  if (!agent_) return false;
  human_temp_impl::HumanTempStateCreator creator(creatorData);
  if (!agent_->LoadState(stream, creator)) return false;
  Matrix4 transform;
  agent_->GetTransform(transform);
  ApplyAgentTransform(transform);
  return true;
}

void HumanTemp::EnsureCharacterController() {
  // Whichever way the character came into the world (a mission's or a
  // script's creation, a stored body loaded back), its first step gives it
  // the body that stands it on the ground: without one its moves keep the
  // height it was placed at, over hills and the sea alike.
  if (controllerTried_ || !agent_ || agent_->Controller() != nullptr || !IsLocal()) return;
  zrn::PhysicsWorld* const world = GetPhysicsWorld();
  if (world == nullptr) return;
  controllerTried_ = true;
  CreateCharacterController(*world, &CurrentObjectLandscape());
}

uint32_t HumanTemp::StepCommands(float deltaT, bool full) {
  EnsureCharacterController();
  if (full) {
    Soldier::SimulateAI(deltaT, 0);
    if (IsLocal()) {
      // The graph moves the body; the older moves layer, never advanced,
      // only answers the soldier's move tests, from the type's default move.
      PlayDefaultMoveWhenNone();
      StepGunAim(deltaT);
      // The trigger: the fire input the owner read this step reaches the
      // soldier's fire attempt, as in a soldier's own step.
      ProcessFireInput();
      Person::Simulate(deltaT, 0);
      BasicSimulation(deltaT, 0);
    }
    if (agent_ != nullptr) {
      if (const HumanItemBehaviourEntry* const changed = TakeChangedItemBehaviour()) {
        agent_->SetAnimationInstanceByName(changed->animInstance.c_str(), kInstanceBlendSeconds);
      }
    }
  }
  if (!agent_) return 0;
  Matrix4 transform;
  uint32_t flags = 0;
  {
    // Scripts the commands call back into may not swap the commands the
    // agent is walking.
    const CommandsSteppingScope stepping(*this);
    flags = agent_->Simulate(deltaT, false, &transform);
  }
  if (full && inputController != nullptr && (flags & kStepKeepsGraphRotation) == 0) {
    transform.orientation.SetRotationY(inputController->AccumulatedHeading());
    agent_->SetOrientation(gamelib::AnimPhysRotationOf(transform));
  }
  ApplyAgentTransform(transform);
  return flags;
}

void HumanTemp::StepGunAim(float deltaT) {
  const WeaponsState* const weapons = GetWeaponsState();
  const bool forced = weapons != nullptr && weapons->forceFireWeapon.IsValid();
  float pitch = 0.0f;
  float yaw = 0.0f;
  if (!forced && OwnGunAim(pitch, yaw) && std::isfinite(pitch) && std::isfinite(yaw)) {
    aimPitch = gunXRotWanted = pitch;
    aimYaw = gunYRotWanted = yaw;
  }
  AimStep(deltaT, false);
}

void HumanTemp::ApplyAgentTransform(const Matrix4& transform) {
  const Vector3 previous = GetTransform().position;
  // The base setter: the agent's own result is not fed back to it.
  Soldier::SetTransform(transform);
  // Filed where it now stands: what looks for the objects around a point
  // (an infected's swing, a blast) looks only in the cells around it.
  CurrentObjectLandscape().RefileObject(*this, previous);
  const Vector3 point = HumanCameraPoint(transform);
  ManVisualState& state = ManState();
  state.pilotPointPosition = point;
  state.aimPointPosition = point;
}

zrn::Instance* ConstructHumanTempInPlace(void* memory, const EntityType* type, bool fullCreate,
                                         const CreationRecord& record) {
  auto* const humanType = dynamic_cast<HumanType*>(const_cast<EntityType*>(type));
  HumanType& used = humanType != nullptr ? *humanType : human_temp_impl::TypelessHumanType();
  return new (memory) HumanTemp(used, fullCreate, record);
}
