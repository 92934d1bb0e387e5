/*
 * Runs an animal either on an animation graph agent or, when none could be made, on the plain
 * LightAI path; physicsAgent_ being null selects the latter. AnimalType reads the graph and
 * command settings, the Animal constructor builds the agent with its command controller, and the
 * physics body is made later in CreateLightAIPhysics. In a step the AI controller updates, the
 * agent moves, and the agent's resolved transform is written back to the object. Placements from
 * outside go the other way, from object to agent, and applyingAgentResult_ keeps the two
 * directions apart.
 */
#include "game/characters/light_ai/animal.h"

#include <cmath>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/name_hash_crc.h"
#include "entities/type_config_reads.h"
#include "core/profiler/profiler.h"
#include "game/characters/animphys/anim_phys_agent.h"
#include "game/characters/animphys/anim_phys_model_bones.h"
#include "game/characters/human/human_temp_parts.h"
#include "game/characters/light_ai/animal_command_controller.h"
#include "models/lod_shape.h"
#include "models/shape.h"
#include "objects/object_landscape.h"
#include "objects/object_network.h"
#include "src/physics/physics_character_ctrl.h"
#include "src/physics/physics_world.h"

namespace animal {
namespace {

ParamEntryPtr AnimalMemberClass(const ParamEntry& owner, const char* name) {
  ParamEntryPtr found = owner.FindEntry(name);
  if (found && found->IsClass()) return found;
  return ParamEntryPtr();
}

std::string AnimalText(const ParamEntryPtr& cls, const char* name) {
  RString text;
  if (!TryReadText(cls, name, text)) return {};
  return std::string(text.CStr());
}

// A setting that is no number reads as 0.
float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// The user pointer is the Animal that CreateAgent registered as this, so the cast back from void
// is exact.
void OnAnimalTagState(void* user, uint32_t newState, uint32_t oldState) {
  static_cast<Animal*>(user)->OnTagStateChanged(newState, oldState);
}

// The animal takes no action on the graph's AI and step events itself;
// it listens so that its agent's commands keep their registrations.
void OnAnimalEvent(void*, const char*, int32_t) {}

}  // namespace
}  // namespace animal

void AnimalCommandConfig::Read(const ParamEntryPtr& cls) {
  // Without the array the mapping keeps its present values; with one it is replaced whole, even by
  // an empty one.
  if (const ParamEntryPtr mapping = cls->FindEntry("movementSpeedMapping"); mapping && mapping->IsArray()) {
    movementSpeedMapping.clear();
    const int32_t size = mapping->GetSize();
    if (size > kMaxSpeedMapping) {
      LstF("%s: movementSpeedMapping has %d entries, only the first %d are read", cls->GetContext().CStr(), size,
           kMaxSpeedMapping);
    }
    for (int32_t i = 0; i < size && i < kMaxSpeedMapping; ++i) {
      movementSpeedMapping.push_back(animal::FiniteOrZero(mapping->GetItem(i).GetFloat()));
    }
  }
  TryReadBool(cls, "useSpeedMapping", useSpeedMapping);
  // TryReadFloat writes straight into the member, so the value is checked after the read; NaN or
  // infinity becomes 0.
  if (TryReadFloat(cls, "lookAtFilterTimeout", lookAtFilterTimeout)) {
    lookAtFilterTimeout = animal::FiniteOrZero(lookAtFilterTimeout);
  }
  if (TryReadFloat(cls, "lookAtFilterSpeed", lookAtFilterSpeed)) {
    lookAtFilterSpeed = animal::FiniteOrZero(lookAtFilterSpeed);
  }
}

AnimalType::~AnimalType() = default;

void AnimalType::Load(const ParamEntryPtr& entry, const char* shapeNameOverride) {
  LightAIType::Load(entry, shapeNameOverride);
  if (!entry || !entry->IsClass()) return;
  if (const ParamEntryPtr system = animal::AnimalMemberClass(*entry, "ZRNAnimSys")) {
    if (meshObject) LstF("Error: Anim system config - using old & new system simultaneously!");
    agentType_ = std::make_unique<gamelib::AnimPhysAgentType>();
    agentType_->Load(animal::AnimalText(system, "graphName").c_str(), animal::AnimalText(system, "startNode").c_str(),
                     animal::AnimalText(system, "defaultInstance").c_str(),
                     animal::AnimalText(system, "meshObject").c_str());
  }
  if (const ParamEntryPtr controller = animal::AnimalMemberClass(*entry, "CommandInputController")) {
    commandConfig_ = std::make_unique<AnimalCommandConfig>();
    commandConfig_->Read(controller);
  }
}

Object* AnimalType::CreateObject(bool flag, const CreationRecord& record) {
  if (Object* const scripted = CreateScriptedObject(flag, record, "Animal", nullptr)) return scripted;
  return new Animal(*this, flag, record);
}

Animal::Animal(AnimalType& type, bool fullCreate, const CreationRecord& record) : LightAI(type, fullCreate, record) {
  CreateAgent();
  if (physicsAgent_ == nullptr) return;
  SetSimulationPrecisions(kAgentStepSeconds, kAgentAISeconds);
  SetSecondaryPrecisions(kAgentStepSeconds);
}

Animal::~Animal() {
  if (commandController_ != nullptr) {
    // Each removal repeats the object and function given at registration in CreateAgent; otherwise
    // the controller could still call into an animal being destroyed.
    commandController_->RemoveTagStateListener(this, &animal::OnAnimalTagState);
    commandController_->RemoveAIEventListener(this, &animal::OnAnimalEvent);
    commandController_->RemoveStepEventListener(this, &animal::OnAnimalEvent);
  }
  // The agent's controller goes with the agent.
  if (physicsAgent_ != nullptr && characterController == physicsAgent_->Controller()) characterController = nullptr;
  // The agent goes first because it holds the command controller as a plain main command pointer;
  // the other order would leave that pointer dangling while the agent is torn down.
  physicsAgent_.reset();
  commandController_.reset();
}

void Animal::CreateAgent() {
  const gamelib::AnimPhysAgentType* const agentType = AnimalKind().AgentType();
  // The command controller reads the entity controller the brains made:
  // without one there is nothing to drive the graph.
  if (agentType == nullptr || !agentType->CanMakeAgents() || Controller() == nullptr) return;
  // From here on a non-null physicsAgent_ selects the graph path in the other methods.
  physicsAgent_ = gamelib::AnimPhysAgent::Create(*agentType, this);
  if (physicsAgent_ == nullptr) return;
  if (const zrn::MeshObject* const mesh = agentType->GetMeshObject()) physicsAgent_->BindMesh(*mesh);
  commandController_ =
      std::make_unique<AIAnimalCommandInputController>(*physicsAgent_, *Controller(), AnimalKind().CommandConfig());
  // Listeners are added before the controller becomes the main command, so nothing it reports from
  // its start on is missed.
  commandController_->AddAIEventListener(this, &animal::OnAnimalEvent);
  commandController_->AddStepEventListener(this, &animal::OnAnimalEvent);
  commandController_->AddTagStateListener(this, &animal::OnAnimalTagState);
  physicsAgent_->SetMainCommand(commandController_.get());
}

void Animal::CreateLightAIPhysics() {
  if (physicsAgent_ != nullptr) {
    if (zrn::PhysicsWorld* const world = GetPhysicsWorld()) CreateAgentPhysics(*world, &CurrentObjectLandscape());
    return;
  }
  // Remembers whether a controller already existed, so the settings below go only to one just made
  // and do not overwrite an older one's.
  const bool made = characterController == nullptr;
  LightAI::CreateLightAIPhysics();
  if (!made || characterController == nullptr) return;
  if (LightType().useChangableUp) characterController->SetFreeUp(true);
  const float step = TheLightAIBrains().NavigationStep();
  // The step height is only raised: a navigation step of 0.5 replaces 0.3, while 0.2 leaves it. A
  // step of 0 or less is ignored.
  if (step > 0.0f) characterController->SetStepHeight(std::max(step, characterController->GetStepHeight()));
}

bool Animal::CreateAgentPhysics(zrn::PhysicsWorld& world, const ObjectLandscape* land) {
  const LODShape* const shape = GetShape();
  if (physicsAgent_ == nullptr || shape == nullptr || shape->geometryLevel < 0) return false;
  const Shape* const geometry = shape->LevelShape(shape->geometryLevel);
  if (geometry == nullptr) return false;
  const gamelib::AnimPhysBox box = HumanControllerBox(geometry->BoxMinimum(), geometry->BoxMaximum());
  // The pointer into the agent is cleared before CreatePhysics can replace the controller; if
  // creation fails it stays null instead of stale.
  if (characterController != nullptr && characterController == physicsAgent_->Controller()) {
    characterController = nullptr;
  }
  if (!physicsAgent_->CreatePhysics(world, land, box, GetMass(), kAgentLayerMask, true)) return false;
  if (LightType().useChangableUp) physicsAgent_->SetPhysicsFlag(true);
  const float step = TheLightAIBrains().NavigationStep();
  if (step > 0.0f) physicsAgent_->SetPhysicsParam(std::max(step, physicsAgent_->GetPhysicsParam()));
  // The character's controller is the agent's: sleep suspends it.
  characterController = physicsAgent_->Controller();
  Matrix4 placed;
  physicsAgent_->GetTransform(placed);
  ApplyAgentTransform(placed);
  return true;
}

void Animal::Simulate(float deltaT, int32_t precision) {
  if (physicsAgent_ == nullptr) {
    LightAI::Simulate(deltaT, precision);
    return;
  }
  const ProfilerScope scope("SimAnimalAI", "Animal::Simulate");
  if (IsAsleep()) return;
  // A bad step length would spread into the body and the graph.
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  // The controller updates first so that the agent's main command reads this step's input, not the
  // last one's.
  if (ILightAIController* const controller = Controller()) controller->Update(deltaT);
  Matrix4 resolved;
  physicsAgent_->Simulate(deltaT, false, &resolved);
  ApplyAgentTransform(resolved);
  // The dedicated server reads no ground surface for the footsteps.
  if (!CurrentObjectNetwork().IsServer()) {
    const float dx = resolved.position.x - lastAgentGroundRefresh_.x;
    const float dz = resolved.position.z - lastAgentGroundRefresh_.z;
    // The distance is squared to spare a root and measured from the last refresh, not the last
    // step, so slow movement adds up until it passes. Height is ignored.
    if (dx * dx + dz * dz > kGroundRefreshDistance2) {
      RefreshGroundSlope();
      lastAgentGroundRefresh_ = resolved.position;
    }
  }
  // LightAI::Simulate is passed over on this path and Person's is called directly, after the
  // transform is applied, so the base works from the new position.
  Person::Simulate(deltaT, 0);
  UpdateFlagProxy(deltaT, 0);
  UpdateDamageSpheres(deltaT);
}

void Animal::ApplyAgentTransform(const Matrix4& transform) {
  // The transform is the agent's controller's own result: the world's
  // placement must not place the controller again, which would start its
  // fall over every step.
  {
    const AgentResultScope applying(*this);
    MoveInGrid(transform);
  }
  ManVisualState& state = ManState();
  // One unit from the position along the body's up axis: an upright animal at (10, 2, 5) gets (10,
  // 3, 5) for both points.
  const Vector3 point = transform.position + transform.orientation.Up();
  state.pilotPointPosition = point;
  state.aimPointPosition = point;
}

void Animal::SimulateAI(float deltaT, int32_t precision) {
  LightAI::SimulateAI(deltaT, precision);
  if (physicsAgent_ == nullptr) return;
  ILightAIAgent* const agent = Agent();
  if (agent == nullptr || !std::isfinite(deltaT) || deltaT < 0.0f) return;
  agent->Simulate(deltaT);
  const Matrix4 transform = GetTransform();
  SteerByPathAgent(deltaT, transform.position, transform.orientation.Direction());
}

Matrix4 Animal::GetBoneTransform(int32_t bone) const {
  if (physicsAgent_ == nullptr) return LightAI::GetBoneTransform(bone);
  const Matrix4 own = GetTransform();
  const zrn::MeshObject* const mesh = AnimalKind().AgentType()->GetMeshObject();
  const gamelib::AnimPhysAgentAnimBinderP3D* const binder = physicsAgent_->Binder();
  // Failures from here on return the animal's own transform, so a caller cannot tell a missing
  // bone from one at the origin.
  if (bone < 0 || mesh == nullptr || binder == nullptr || static_cast<uint32_t>(bone) >= mesh->BoneCount()) return own;
  zrn::AnimBoneTransform pose;
  // The binder is asked by the mesh's shared index, not by the mesh's own bone number.
  if (!binder->GetModelTransform(mesh->GetBoneSharedIndex(static_cast<uint32_t>(bone)), pose)) return own;
  // The pose is relative to the animal, so the animal's transform must stand on the left.
  return own * gamelib::AnimPhysTransformOf(pose.rotation, pose.translation);
}

int32_t Animal::FindPointIndex(uint32_t pointHash) const {
  if (physicsAgent_ == nullptr) return LightAI::FindPointIndex(pointHash);
  const zrn::MeshObject* const mesh = AnimalKind().AgentType()->GetMeshObject();
  // The index belongs to the agent's mesh, the same one GetBoneTransform reads; -1 from here makes
  // that method return the animal's own transform.
  return mesh != nullptr ? mesh->FindIndexByHash(pointHash) : -1;
}

bool Animal::AnimateBones(AutoArray<Matrix4>& matrices, const LODShape& model, int32_t level) const {
  if (physicsAgent_ == nullptr) return LightAI::AnimateBones(matrices, model, level);
  return gamelib::FillCharacterModelBones(*this, physicsAgent_.get(), matrices, model, level);
}

void Animal::SetTransform(const Matrix4& transform) {
  if (applyingAgentResult_) {
    // The visual state only: the bodies already stand there.
    Object::SetTransform(transform);
    return;
  }
  // An outside placement moves both the object and the agent; leaving out the agent would let its
  // next result pull the animal back.
  LightAI::SetTransform(transform);
  if (physicsAgent_ != nullptr) physicsAgent_->SetTransform(transform);
}

void Animal::Move(const Matrix4& transform) {
  LightAI::Move(transform);
  if (physicsAgent_ != nullptr) physicsAgent_->SetTransform(transform);
}

// The cast holds because the constructor takes only an AnimalType.
const AnimalType& Animal::AnimalKind() const { return static_cast<const AnimalType&>(LightType()); }

void Animal::OnTagStateChanged(uint32_t newState, uint32_t oldState) {
  ILightAIAgent* const agent = Agent();
  if (agent == nullptr) return;
  using Controller = AIAnimalCommandInputController;
  const uint32_t changed = newState ^ oldState;
  static const uint32_t kJumpStarted = CalcNameHash("jumpStarted");
  static const uint32_t kJumpEnded = CalcNameHash("jumpEnded");
  // A bit that changed and is set now has just gone on: old 0 and new 1 give 1 in the xor.
  const bool jumpStarted = (changed & Controller::kJumpingBit) != 0 && (newState & Controller::kJumpingBit) != 0;
  agent->OnAnimEvent(jumpStarted ? kJumpStarted : kJumpEnded);
  // Here the bit changed and was set before, so the attack has just ended.
  if ((changed & Controller::kAttackingBit) != 0 && (oldState & Controller::kAttackingBit) != 0) {
    agent->OnAnimEvent(kAttackEndedEvent);
  }
}
