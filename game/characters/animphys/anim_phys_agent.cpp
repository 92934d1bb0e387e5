/*
 * Runs one agent's animation graph and turns the motion of its root into movement of a physics
 * character controller. Simulate is the path of a step: commands prepare, the graph is evaluated,
 * the pose goes to the bound mesh, the root motion is resolved by the controller, and the commands
 * finish. The agent keeps its own position and orientation, which movement, placement and loading
 * all update. Graph control, owner, mesh binder and controller may each be absent, and the methods
 * then do without them. SaveState and LoadState carry the parts named by a mask, in one fixed
 * order.
 */
#include "game/characters/animphys/anim_phys_agent.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "animation/anim_block_stream.h"
#include "animation/anim_core.h"
#include "animation/animation_log.h"
#include "animation/authored/anim_evaluator.h"
#include "animation/authored/anim_graph_controls.h"
#include "objects/object_landscape.h"
#include "src/base_world/entity.h"
#include "src/physics/physics_world.h"
#include "src/system/streams.h"

namespace gamelib {

namespace {

constexpr float kAgentLargestFloat = 3.4028235e38f;

// A saved graph state larger than this is refused before it is read.
constexpr uint32_t kAgentGraphStateMaxBytes = static_cast<uint32_t>(zrn::kAnimControlStateMaxBytes);

}  // namespace

// Makes two shapes from one box: one of the box's own height, and a raised one that also takes the
// box's gap above the ground into account.
AnimPhysShapes MakeAnimPhysShapes(const AnimPhysBox& box) {
  const Vector3 minimum(std::min(box.minimum.x, kAgentLargestFloat), std::min(box.minimum.y, kAgentLargestFloat),
                        std::min(box.minimum.z, kAgentLargestFloat));
  const Vector3 maximum(std::max(box.maximum.x, -kAgentLargestFloat), std::max(box.maximum.y, -kAgentLargestFloat),
                        std::max(box.maximum.z, -kAgentLargestFloat));
  const float hx = (maximum.x - minimum.x) * 0.5f;
  const float hy = (maximum.y - minimum.y) * 0.5f;
  const float hz = (maximum.z - minimum.z) * 0.5f;
  AnimPhysShapes shapes;
  shapes.minimumY = minimum.y;
  // A footprint that is square to within 0.01 in its half extents becomes a capsule; any other
  // keeps its box, since a capsule has only one radius.
  if (std::fabs(hx - hz) < 0.01f) {
    // Bullet's capsule takes the full height of its cylinder.
    shapes.capsules = true;
    // For a box 0.6 wide that reaches from 0.4 to 1.8, hx is 0.3 and hy 0.7: the cylinder is 0.8
    // and the whole capsule 1.4 high. The raised one below gets 1.2 and 1.8. A box wider than it
    // is tall gets a cylinder of zero height, not a negative one.
    shapes.standing = std::make_unique<btCapsuleShape>(hx, 2.0f * std::max(hy - hx, 0.0f));
    shapes.raised = std::make_unique<btCapsuleShape>(hx, 2.0f * std::max(hy - hx + minimum.y * 0.5f, 0.0f));
  } else {
    shapes.standing = std::make_unique<btBoxShape>(btVector3(hx, hy, hz));
    shapes.raised = std::make_unique<btBoxShape>(btVector3(hx, hy + minimum.y * 0.25f, hz));
  }
  return shapes;
}

// Keeps a plain pointer to the type, which must outlive the agent. Without a current animation
// core or a graph, control_ stays null, so later code has to test it. The starting placement is
// the owner's, if there is one.
AnimPhysAgent::AnimPhysAgent(const AnimPhysAgentType& type, zrn::Entity* owner)
    : type_(&type), owner_(owner), instance_(zrn::CountedRef<zrn::IAnimSetInstance>::Share(type.DefaultInstance())) {
  zrn::AnimCore* const core = zrn::AnimCore::Current();
  if (core != nullptr && type.Graph() != nullptr) control_ = core->CreateGraphControl(type.Graph(), -1, owner);
  if (owner_ != nullptr) {
    const Matrix4 transform = owner_->GetTransform();
    position_ = transform.position;
    orientation_ = AnimPhysRotationOf(transform);
  }
}

// The way to make an agent with its check: a type that cannot make agents is logged and gives
// null, whereas the constructor would accept it.
std::unique_ptr<AnimPhysAgent> AnimPhysAgent::Create(const AnimPhysAgentType& type, zrn::Entity* owner) {
  if (!type.CanMakeAgents()) {
    zrn::EngineLog(zrn::kLogError, zrn::kAnimLogChannel, "AnimPhysAgent: no agent without the graph %s",
                   type.GraphName().c_str());
    return nullptr;
  }
  return std::make_unique<AnimPhysAgent>(type, owner);
}

AnimPhysAgent::~AnimPhysAgent() {
  instance_.Reset();
  binder_.reset();
  if (control_ != nullptr) {
    // The core made the control and must be the one to destroy it.
    if (zrn::AnimCore* const core = zrn::AnimCore::Current()) core->DestroyGraphControl(control_);
  }
  DestroyController();
  // The controller was given plain pointers to these shapes, so they go only after it has been
  // dropped.
  shapes_.reset();
}

// Other methods reach the controller through this test and not through controller_ directly. An
// agent without an owner has nothing to compare with and gets the stored pointer.
zrn::PhysicsCharacterCtrl* AnimPhysAgent::Controller() const {
  // The world deletes the controller with the owner's body when it takes
  // the body away (a person leaving the landscape for a vehicle seat);
  // held after that, it pointed at freed memory.
  if (controller_ != nullptr && owner_ != nullptr &&
      owner_->GetPhysicsController() != static_cast<zrn::PhysicsController*>(controller_)) {
    return nullptr;
  }
  return controller_;
}

void AnimPhysAgent::DestroyController() {
  if (controller_ == nullptr) return;
  // The entity owns the controller the world made for it.
  if (owner_ != nullptr && owner_->GetPhysicsController() == controller_) owner_->SetPhysicsController(nullptr);
  controller_ = nullptr;
}

bool AnimPhysAgent::BindMesh(const zrn::Skeleton& mesh) {
  // Replaces an earlier binder; until a mesh is bound, poses are evaluated but written to no
  // bones, and the bone queries answer false.
  binder_ = std::make_unique<AnimPhysAgentAnimBinderP3D>(mesh);
  return true;
}

// Replaces the current controller with a new one shaped by the box. If the world makes none, the
// answer is false, and the agent is left without a controller but with its old placement.
bool AnimPhysAgent::CreatePhysics(zrn::PhysicsWorld& world, const ObjectLandscape* land, const AnimPhysBox& box,
                                  float mass, int32_t layerMask, bool ray) {
  DestroyController();
  auto shapes = std::make_unique<AnimPhysShapes>(MakeAnimPhysShapes(box));
  Matrix4 transform = owner_ != nullptr ? owner_->GetTransform() : Matrix4();
  if (owner_ == nullptr) transform.SetIdentity();
  if (land != nullptr) {
    const float above = transform.position.y - land->SurfaceY(transform.position.x, transform.position.z);
    // A start below the ground is lifted onto it: at height 11.5 over ground at 12, above is -0.5
    // and the height becomes 12. A start above the ground is not lowered.
    if (above < 0.0f) transform.position.y -= above;
  }
  zrn::CharacterParameters parameters;
  parameters.shapes = zrn::CharacterShapeSet{shapes->standing.get(), shapes->raised.get(), shapes->minimumY};
  parameters.layerMask = layerMask;
  parameters.mass = mass;
  parameters.leadProbe = false;
  controller_ = world.CreateCharacterController(owner_, transform, &parameters, ray);
  if (controller_ == nullptr) return false;
  // The new shapes must live as long as the controller that points to them, so the agent takes
  // them over once it exists; on the failure above they are freed with the local.
  shapes_ = std::move(shapes);
  position_ = transform.position;
  orientation_ = AnimPhysRotationOf(transform);
  return true;
}

// A null or empty name selects the type's default instance, and so does a name that cannot be
// loaded, after a log entry. The agent thus changes instance even on a failed load, and the answer
// is true in each case.
bool AnimPhysAgent::SetAnimationInstanceByName(const char* name, float /*blendTime*/) {
  zrn::CountedRef<zrn::IAnimSetInstance> next;
  if (name == nullptr || name[0] == '\0') {
    next = zrn::CountedRef<zrn::IAnimSetInstance>::Share(type_->DefaultInstance());
  } else {
    next = LoadAnimPhysResource<zrn::IAnimSetInstance>(name);
    if (!next) {
      zrn::EngineLog(zrn::kLogError, 2, "AnimPhysAgent::SetAnimationInstanceByName - instance %s doesn't exist", name);
      next = zrn::CountedRef<zrn::IAnimSetInstance>::Share(type_->DefaultInstance());
    }
  }
  instance_ = std::move(next);
  return true;
}

// Hands the previous command back without deleting it, so the caller decides its fate. The new one
// is already installed when OnActivate runs; null just clears the place.
AnimPhysCommand* AnimPhysAgent::SetMainCommand(AnimPhysCommand* command) {
  AnimPhysCommand* const previous = mainCommand_;
  mainCommand_ = command;
  if (command != nullptr) command->OnActivate(previous);
  return previous;
}

// On false the command was not taken and stays the caller's concern.
bool AnimPhysAgent::AddCommand(AnimPhysCommand* command) {
  if (command == nullptr) return false;
  if (commandCount_ == kAnimPhysMaxCommands) {
    zrn::EngineLog(zrn::kLogError, zrn::kAnimLogChannel,
                   "AnimPhysAgent::AddCommand - the list of %u commands is full, command of type %u refused",
                   kAnimPhysMaxCommands, static_cast<unsigned>(command->GetCommandType()));
    return false;
  }
  commands_[commandCount_++] = command;
  return true;
}

void AnimPhysAgent::RemoveCommand(AnimPhysCommand* command) {
  AnimPhysCommand** const end = commands_.data() + commandCount_;
  AnimPhysCommand** const found = std::find(commands_.data(), end, command);
  if (found == end) return;
  // Closes the gap and keeps the order, which is the order the commands are updated in: removing B
  // from A, B, C leaves A, C. The command itself is not deleted.
  std::copy(found + 1, end, found);
  commands_[--commandCount_] = nullptr;
}

// Advances the agent by dt and returns what the commands gathered in the last phase. The main
// command runs ahead of the listed ones in each phase.
uint32_t AnimPhysAgent::Simulate(float dt, bool applyToEntity, Matrix4* out) {
  const AnimPhysPreAnimInfo preAnim{dt};
  // A main command that hands over answers false, so that the new main
  // command is pre-updated in the same step.
  while (mainCommand_ != nullptr && !mainCommand_->PreAnimUpdate(preAnim)) {
  }
  // The count is read again on each turn, so a command that another one appends here still gets
  // its update in this step.
  for (uint32_t i = 0; i < commandCount_; ++i) commands_[i]->PreAnimUpdate(preAnim);

  zrn::AnimEvalInfo info;
  AnimPhysPrePhysContext prePhys;
  prePhys.dt = dt;
  zrn::AnimCore* const core = zrn::AnimCore::Current();
  zrn::AnimEvaluator* const evaluator = core != nullptr ? core->AcquireEvaluator() : nullptr;
  if (evaluator != nullptr) {
    // The evaluation gets the graph's time before this step; dt is added to it only afterwards.
    zrn::AnimPose* const pose =
        evaluator->Evaluate(graphTime_, dt, instance_.Get(), control_, type_->StartNode(), &info, nullptr);
    if (pose != nullptr) {
      if (binder_ != nullptr) zrn::WritePoseInto(*binder_, pose);
      // Root motion is copied out because the pose goes back to the evaluator just below, and the
      // evaluator to the core. A step without a pose leaves the context's starting values, and the
      // commands still run.
      if (pose->HasRootTranslation()) prePhys.rootTranslation = pose->rootTranslation;
      if (pose->HasRootRotation()) prePhys.rootRotation = pose->rootRotation;
      evaluator->ReleasePose(pose);
    }
    core->ReleaseEvaluator(evaluator);
  }
  // A queued command lives for the one evaluation that saw it.
  if (control_ != nullptr) control_->ClearCommands();
  graphTime_ += dt;
  // The events and tags point into the local info, so a command must not keep these pointers past
  // this call.
  prePhys.events = info.events.data();
  prePhys.eventCount = info.eventCount;
  prePhys.tags = info.tags.data();
  prePhys.tagCount = info.tagCount;

  if (mainCommand_ != nullptr) mainCommand_->PrePhysUpdate(prePhys);
  for (uint32_t i = 0; i < commandCount_; ++i) commands_[i]->PrePhysUpdate(prePhys);

  // Comes after the commands' pre-physics phase, which can therefore still act before the agent
  // moves, and ahead of the phase in which they see where it ended.
  ApplyRootMotion(prePhys, applyToEntity, out);

  AnimPhysPostPhysContext postPhys{dt, 0};
  if (mainCommand_ != nullptr) mainCommand_->PostPhysUpdate(postPhys);
  // Commands that answer true are packed to the front in place; kept never passes i, so no unread
  // entry is overwritten. One that answers false leaves the list, and is deleted only if its flags
  // ask for it.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < commandCount_; ++i) {
    AnimPhysCommand* const command = commands_[i];
    if (command->PostPhysUpdate(postPhys)) {
      commands_[kept++] = command;
    } else if ((command->Flags() & kAnimPhysCommandDeleteOnLeave) != 0) {
      delete command;
    }
  }
  // Clears the slots behind the kept commands, which would otherwise still hold pointers to
  // commands that moved or were deleted.
  std::fill(commands_.begin() + kept, commands_.begin() + commandCount_, nullptr);
  commandCount_ = kept;
  return postPhys.result;
}

void AnimPhysAgent::ApplyRootMotion(const AnimPhysPrePhysContext& context, bool applyToEntity, Matrix4* out) {
  // Without root motion the controller is not asked to move at all, and out receives the present
  // placement, the owner's if there is one.
  if (context.HasRootTranslation() || context.HasRootRotation()) {
    Quaternion orientation = orientation_;
    Vector3 position = position_;
    if (context.HasRootRotation()) {
      // The rotation is applied before the translation, so a step that turns and walks moves along
      // the new heading.
      orientation = zrn::AnimQuaternionMultiply(orientation, context.rootRotation);
      const float length = orientation.Dot(orientation);
      // Repeated products drift away from unit length, so each one is scaled back; a zero
      // quaternion is left alone because it cannot be scaled.
      if (length > 0.0f) orientation = orientation * (1.0f / std::sqrt(length));
    }
    if (context.HasRootTranslation()) position += zrn::AnimRotateVector(orientation, context.rootTranslation);
    const Matrix4 desired = AnimPhysTransformOf(orientation, position);
    Matrix4 resolved;
    MoveTo(desired, resolved);
    // The owner gets the placement that the controller allowed, not the desired one.
    if (applyToEntity && owner_ != nullptr) owner_->SetTransform(resolved);
    if (out != nullptr) *out = resolved;
  } else if (out != nullptr) {
    *out = owner_ != nullptr ? owner_->GetTransform() : AnimPhysTransformOf(orientation_, position_);
  }
}

static_assert(std::endian::native == std::endian::little,
              "the placement's floats are stored as they lie");

// The control's block goes straight into the gathered run when it fits
// there (a player's does), else through the agent's own block writer.
bool AnimPhysAgent::SaveGraphState(AnimPhysStateWriter& writer) const {
  if (zrn::AnimCore::Current() == nullptr || control_ == nullptr) return false;
  // The size goes ahead of the block so that LoadState can check it against the limit and take the
  // block in one piece.
  const size_t size = control_->SavedStateBytes();
  if (size > kAgentGraphStateMaxBytes || !writer.WriteU32(static_cast<uint32_t>(size)))
    return false;
  if (uint8_t* const at = writer.Reserve(size)) {
    control_->WriteSavedState(at);
    return true;
  }
  // The buffer is kept between saves for reuse, so it must be emptied before each one.
  graphStateOut_.Clear();
  return control_->SaveControlState(graphStateOut_) &&
         writer.Write(graphStateOut_.Data(), graphStateOut_.Size());
}

// Writes the mask first and then the parts it names: graph, placement, main command, command list.
// LoadState relies on this order. Any part that cannot be written fails the whole save before the
// flush.
bool AnimPhysAgent::SaveState(zrn::COutputStream& stream, uint8_t mask) const {
  AnimPhysStateWriter writer(stream);
  if (!writer.WriteU8(mask)) return false;
  if ((mask & kAnimPhysStateGraph) != 0 && !SaveGraphState(writer)) return false;
  if ((mask & kAnimPhysStatePlacement) != 0) {
    // Seven floats, 28 bytes: position x, y, z, then the quaternion x, y, z, w. LoadState picks
    // them out by the same positions.
    const float values[7] = {position_.x,    position_.y,    position_.z,   orientation_.x,
                             orientation_.y, orientation_.z, orientation_.w};
    uint8_t* const at = writer.Reserve(sizeof values);
    if (at == nullptr) return false;
    std::memcpy(at, values, sizeof values);
  }
  if ((mask & kAnimPhysStateMainCommand) != 0) {
    // Asking for the main command when there is none is an error, since its type byte could not be
    // written.
    if (mainCommand_ == nullptr) return false;
    if (!writer.WriteU8(mainCommand_->GetCommandType()) || !mainCommand_->WriteState(writer)) return false;
  }
  if ((mask & kAnimPhysStateCommandList) != 0) {
    if (!writer.WriteU8(static_cast<uint8_t>(commandCount_))) return false;
    for (uint32_t i = 0; i < commandCount_; ++i)
      if (!writer.WriteU8(commands_[i]->GetCommandType()) || !commands_[i]->WriteState(writer)) return false;
  }
  return writer.Flush();
}

// Works in two halves: all parts are read and checked first, and graph state and placement are
// applied only once nothing can fail any more.
bool AnimPhysAgent::LoadState(zrn::CInputStream& stream, SLoadStateCommandCreator& creator) {
  AnimPhysStateReader reader(stream);
  uint8_t mask = 0;
  if (!reader.ReadU8(mask)) return false;
  zrn::AnimCore* const core = zrn::AnimCore::Current();
  // The control's block where it lies in the input (else in graphStateIn_).
  const uint8_t* graphState = nullptr;
  uint32_t graphStateSize = 0;
  if ((mask & kAnimPhysStateGraph) != 0) {
    if (!reader.ReadU32(graphStateSize) || graphStateSize > kAgentGraphStateMaxBytes) return false;
    graphState = reader.Take(graphStateSize, graphStateIn_);
    if (graphState == nullptr) return false;
    // Only checked here, so that a bad state, or one whose later parts are
    // bad, leaves ours alone.
    if (core == nullptr || control_ == nullptr) return false;
    zrn::AnimBlockReader check(graphState, graphStateSize);
    if (!control_->CheckControlState(check)) return false;
  }
  Vector3 position = position_;
  Quaternion orientation = orientation_;
  if ((mask & kAnimPhysStatePlacement) != 0) {
    float values[7];
    if (!reader.ReadFiniteFloats(values, 7)) return false;
    position = Vector3(values[0], values[1], values[2]);
    orientation = Quaternion(values[3], values[4], values[5], values[6]);
  }
  AnimPhysCommand* main = mainCommand_;
  bool createdMain = false;
  // Reading into the existing main command may change its flags, so they are remembered and put
  // back on each failure from here on.
  const uint32_t flagsBefore = main != nullptr ? main->Flags() : 0;
  if ((mask & kAnimPhysStateMainCommand) != 0) {
    uint8_t type = 0;
    if (!reader.ReadU8(type)) return false;
    // A main command of the saved type is read in place; only another type, or none, has the
    // creator make a new one.
    if (main == nullptr || main->GetCommandType() != type) {
      main = creator.Create(*this, type);
      if (main == nullptr) return false;
      createdMain = true;
    }
    if (!main->ReadState(reader)) {
      // A newly made command belongs to this function until SetMainCommand takes it, so each
      // failure before that must delete it.
      if (createdMain) delete main;
      else main->SetFlags(flagsBefore);
      return false;
    }
  }
  if ((mask & kAnimPhysStateCommandList) != 0) {
    uint8_t count = 0;
    if (!reader.ReadU8(count) || count > kAnimPhysMaxCommands) {
      if (createdMain) delete main;
      else if (main != nullptr) main->SetFlags(flagsBefore);
      return false;
    }
  }
  // Everything read; now it is applied.
  if ((mask & kAnimPhysStateGraph) != 0) {
    // The check has already read through its own reader, so the same bytes get a fresh one. The
    // control was found non-null under the same mask bit above.
    zrn::AnimBlockReader apply(graphState, graphStateSize);
    control_->ApplyCheckedControlState(apply);
  }
  if ((mask & kAnimPhysStatePlacement) != 0) {
    if (Controller() != nullptr) {
      SetPosition(position);
    } else {
      position_ = position;
    }
    orientation_ = orientation;
  }
  // Installed last, so that OnActivate finds the loaded graph state and placement. A command that
  // was read in place is not activated again.
  if (createdMain) SetMainCommand(main);
  return true;
}

void AnimPhysAgent::GetTransform(Matrix4& out) const { out = AnimPhysTransformOf(orientation_, position_); }

// Places the agent and its controller; the owner's transform is not changed here, nor in
// SetTransform.
void AnimPhysAgent::SetPosition(const Vector3& position) {
  position_ = position;
  if (zrn::PhysicsCharacterCtrl* const controller = Controller()) controller->SetPosition(position);
}

void AnimPhysAgent::SetTransform(const Matrix4& transform) {
  position_ = transform.position;
  orientation_ = AnimPhysRotationOf(transform);
  if (zrn::PhysicsCharacterCtrl* const controller = Controller()) controller->SetTransform(transform);
}

void AnimPhysAgent::MoveTo(const Matrix4& desired, Matrix4& out) {
  out = desired;
  // The controller receives the desired transform and changes it in place to the one it allows.
  // Without a controller the agent goes exactly where it was asked to.
  if (zrn::PhysicsCharacterCtrl* const controller = Controller()) controller->Move(out);
  position_ = out.position;
  orientation_ = AnimPhysRotationOf(out);
}

bool AnimPhysAgent::GetBoneTransform(int32_t bone, Matrix4& transform) {
  return binder_ != nullptr && binder_->GetBoneTransform(bone, transform);
}

bool AnimPhysAgent::FillModelMatrices(std::span<Matrix4> matrices, const AnimPhysModelSkeleton& skeleton,
                                      const void* model) {
  return binder_ != nullptr && binder_->FillModelMatrices(matrices, skeleton, model);
}

// The parameter is the controller's step height. Without a controller it reads 0, and setting it
// does nothing.
float AnimPhysAgent::GetPhysicsParam() const {
  const zrn::PhysicsCharacterCtrl* const controller = Controller();
  return controller != nullptr ? controller->GetStepHeight() : 0.0f;
}
void AnimPhysAgent::SetPhysicsParam(float value) {
  if (zrn::PhysicsCharacterCtrl* const controller = Controller()) controller->SetStepHeight(value);
}
void AnimPhysAgent::SetPhysicsFlag(bool flag) {
  if (zrn::PhysicsCharacterCtrl* const controller = Controller()) controller->SetFreeUp(flag);
}

namespace {

// Covers a missing control, the index that stands for no variable, and an index past the end of
// the control's values. The setters below then drop the write, and the getters answer zero or
// false.
bool AgentVariableBound(const zrn::IAnimGraphControl* control, uint16_t index) {
  return control != nullptr && index != kAnimPhysNoVariable && index < control->Values().size();
}

}  // namespace

void AnimPhysAgent::SetIntVariable(uint16_t index, int32_t value) {
  if (AgentVariableBound(control_, index)) control_->Values()[index] = value;
}
void AnimPhysAgent::SetFloatVariable(uint16_t index, float value) {
  // All variables share one array of integers, so a float is stored by its bits: 1.0 lies there as
  // 1065353216. It must be read back with GetFloatVariable, because GetIntVariable would return
  // that number.
  if (AgentVariableBound(control_, index)) control_->Values()[index] = std::bit_cast<int32_t>(value);
}
void AnimPhysAgent::SetBoolVariable(uint16_t index, bool value) {
  if (AgentVariableBound(control_, index)) control_->Values()[index] = value ? 1 : 0;
}
int32_t AnimPhysAgent::GetIntVariable(uint16_t index) const {
  return AgentVariableBound(control_, index) ? control_->Values()[index] : 0;
}
float AnimPhysAgent::GetFloatVariable(uint16_t index) const {
  return AgentVariableBound(control_, index) ? std::bit_cast<float>(control_->Values()[index]) : 0.0f;
}
bool AnimPhysAgent::GetBoolVariable(uint16_t index) const {
  return AgentVariableBound(control_, index) && control_->Values()[index] != 0;
}
void AnimPhysAgent::QueueCommand(int32_t id, int32_t value) {
  // The command waits in the control for the next Simulate, which clears the queue after its
  // evaluation, so one meant to last must be queued again for each step.
  if (control_ != nullptr && id != kAnimPhysNoCommand) control_->IssueCommand(id, value, 0.0f);
}

}  // namespace gamelib
