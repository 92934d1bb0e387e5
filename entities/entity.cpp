/*
 * Carries an entity through its life in the world: construction, simulation in periods, drawing
 * between past states, attachment to other entities and deletion. The simulation passes bank
 * elapsed time in simulationSkipped_, ask MaySimulate about the area around the entity and spend
 * the time in SimulateStep, which ages the visual state history before the entity is moved.
 * Drawing goes back through that history by the visual state delay and blends two neighbouring
 * states. An entity in a World list is moved or deleted through the World's queues, not on the
 * spot. Walks up the hierarchy link are bounded by kMaxHierarchyDepth, so that a ring of links
 * cannot hang them.
 */
#include "entities/entity.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/startup_options.h"
#include "core/diagnostics.h"
#include "core/memory/free_on_demand.h"
#include "core/profiler/profiler.h"
#include "core/random/random_generator.h"
#include "core/strings/c_string.h"
#include "entities/entity_network.h"
#include "entities/entity_type.h"
#include "entities/fsm_entity.h"
#include "models/lod_shape.h"
#include "network/manager/remote_states_history.h"
#include "src/base_world/entity_flags.h"
#include "src/base_world/physics_controller.h"

namespace {

// A mode set for the process (tests); -1 follows the start-up options.
std::atomic<int32_t> gInterpolationMode{-1};

// Time below this is taken for the rounding residue of repeated float subtraction and is not worth
// a step of its own in the rest passes.
constexpr float kRestEpsilon = 0.0001f;

// Passes the bit pattern, not the number: 1.0f arrives as 1065353216, and a handler has to copy
// the low 32 bits back into a float. Going through uint32_t fills the upper half with zeros for
// negative values too.
int64_t FloatEventArgument(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return static_cast<int64_t>(bits);
}

}  // namespace

// --- the step-state ring -------------------------------------------------------------------------

void StepStateHistory::Record(const StepStateRecord& record) {
  // The oldest record goes before the new one is written, so at most kCapacity - 2 are ever held
  // and the write cannot land on a live record.
  if (count_ >= kCapacity - 2) {
    first_ = (first_ + 1) % kCapacity;
    --count_;
  }
  records_[(first_ + count_) % kCapacity] = record;
  ++count_;
}

// Searches from the oldest to the newest, so of two records with the same step number the older
// one is found. The pointer leads into the ring: a later Record may overwrite what it shows, so it
// should not be kept across steps.
const StepStateRecord* StepStateHistory::Find(int32_t step) const {
  for (int32_t i = 0; i < count_; ++i) {
    const StepStateRecord& record = records_[(first_ + i) % kCapacity];
    if (record.step == step) return &record;
  }
  return nullptr;
}

// --- interpolation mode --------------------------------------------------------------------------

int32_t CurrentInterpolationMode() {
  // Any mode from 0 up overrides the start-up options; storing a negative one hands the choice
  // back to them. Relaxed order is enough, as no other data is published with the mode.
  const int32_t forced = gInterpolationMode.load(std::memory_order_relaxed);
  if (forced >= 0) return forced;
  return TheLaunchSettings().interpolation;
}
void SetInterpolationMode(int32_t mode) { gInterpolationMode.store(mode, std::memory_order_relaxed); }
// Modes 0 to 2 keep a history of past states; from 3 up AgeVisualStates cuts the history to the
// newest state and the entity is drawn as it stands.
bool InterpolationEnabled() { return CurrentInterpolationMode() <= 2; }

int32_t CurrentEntityFrame() { return FreeOnDemandFrameNumber(); }

// --- construction --------------------------------------------------------------------------------

Entity::Entity(LODShape* shape, EntityType* type, const CreationRecord& record)
    : ObjectTyped(shape, type, record) {
  const EntityWorld& world = CurrentEntityWorld();
  const Time now = world.GetGameTime();
  // One millisecond in the past, so that the stamp already differs from the present time when the
  // entity is new.
  derivedStamp_ = now.AddMilliseconds(-1);
  impactQuietUntil_ = now.AddMilliseconds(2000);
  // A type that makes no entity state (or no type) still gives an entity one.
  if (AsEntityState(&GetVisualState()) == nullptr) {
    // The replacement takes over what the first state held, and it must be in place before
    // CurrentState is used below, which hands out an EntityVisualState.
    Ref<ObjectVisualState> state(new EntityVisualState(type));
    state->CopyFrom(GetVisualState());
    SetVisualState(std::move(state));
  }
  // The history shares the current state object instead of copying it, so its newest entry follows
  // every later change to the entity. It also starts with one entry, which FindRenderPosition and
  // UpdateRenderVisualState rely on: they read the history without a test for empty.
  visualStateHistory_.Add(Ref<EntityVisualState>(&CurrentState()));
  if (type == nullptr) LstF("No type");
  if (LODShape* const model = GetShape()) invAngInertia_ = model->invInertia;
  ObjectFlagsRef() &= static_cast<uint8_t>(~kRefreshesGridCell);
  SetKind(ObjectKind::Vehicle);
  SetDestructType(DestructType::NoDestruct);
  if (type != nullptr) {
    animatedTexturePhases_.Resize(std::max(type->GetAnimatedTextureCount(), 0));
    for (int i = 0; i < animatedTexturePhases_.Size(); ++i) animatedTexturePhases_[i] = 0.0f;
    hit_.Resize(std::max(type->GetHitPointCount(), 0));
    for (int i = 0; i < hit_.Size(); ++i) hit_[i] = 0.0f;
    // Sized after hit_, so that one index serves both arrays. The arrays stand before the
    // animation sources and the state machines are started, which come last.
    hitEffects_.Resize(hit_.Size());
    ResetAnimationSources();
    StartTypeFSM();
  }
}

Entity::~Entity() {
  // The members go in the reverse of their order; the area request is
  // withdrawn first, as the World may still hold it.
  if (activeAreaRequest_ != nullptr && !activeAreaRequest_->rect.Empty()) {
    // An empty rectangle is how a request is withdrawn: the same object is sent again with nothing
    // in it, while it still exists.
    activeAreaRequest_->rect = GridRect{};
    CurrentEntityWorld().RequestArea(*activeAreaRequest_);
  }
}

EntityType* Entity::GetEntityType() const { return static_cast<EntityType*>(GetType()); }


// --- lists and deletion --------------------------------------------------------------------------

int32_t Entity::GetListType() const { return CurrentEntityWorld().GetListType(lastList_); }
int32_t Entity::GetListType2() const { return CurrentEntityWorld().GetListType(list_); }

void Entity::DeleteFromWorld() {
  // A reference of its own: the deletion may drop the last other one.
  const Ref<Entity> self(this);
  // The link to the parent is cut while the entity is still whole, before its contents go.
  if (hierState_ == kAttached) SetHierarchyParent(nullptr);
  DeleteWithContentsOrDestroy();
  RequestMoveOutOrDelete();
}

// OnDelete runs before the deleted flag is set, so the ambient owner is told about an entity that
// is not yet marked. A second call returns at once and does not tell it again.
void Entity::SetDelete() {
  if (IsDeleted()) return;
  OnDelete();
  DoSetDelete();
}

// Marks first, then tells the network, then refiles, so whoever handles the entity in the later
// steps already sees it as deleted. The test is repeated here because this can be called without
// SetDelete.
void Entity::DoSetDelete() {
  if (IsDeleted()) return;
  SetFlags(zrn::EntityFlags::kDeleted, false);
  CurrentEntityNetwork().ObjectDeleted(networkId_);
  RefileInWorld();
}

// Gets the entity to a place where the World will look at it again after a deletion or an
// attachment. The cases are tried in order and the first that fits wins: a listed entity goes
// through its list's queue, and the others need a way of their own because no list holds them.
void Entity::RefileInWorld() {
  EntityWorld& world = CurrentEntityWorld();
  if (list_ != nullptr) {
    // A pending disable has already put the entity into this queue, so it is not put in twice.
    if (!disablePending_) world.QueueMoveOutOrDelete(*list_, *this);
  } else if (simulationDisabled_) {
    world.QueueDisabled(*this);
  } else if (sleeping_) {
    // Nothing else would ever take it out of its sleeping set.
    world.MoveSleepingItemOut(*this);
  } else if (listBookkeeping_.outSlot >= 0) {
    // Carried out of the lists (a seated person), nothing else would ever
    // let the World's out list release it: the queue of unlisted entities
    // does.
    world.QueueDisabled(*this);
  }
}

// Sets the wish and queues the entity; sleeping_ is not changed here. The flag keeps repeated
// calls from queueing it again.
void Entity::RequestSleep() {
  if (sleeping_ || queuedToSleep_) return;
  queuedToSleep_ = true;
  RequestMoveOutOrDelete();
}

void Entity::RequestMoveOutOrDelete() {
  EntityWorld& world = CurrentEntityWorld();
  if (list_ != nullptr) {
    world.QueueMoveOutOrDelete(*list_, *this);
  } else if (sleeping_) {
    world.MoveSleepingItemOut(*this);
  }
}

void Entity::OnDelete() {
  if (ambient_ != nullptr) ambient_->OnDelete(*this, CurrentEntityWorld().GetCameraObject());
}

// Asks for the switch rather than making it, as long as the entity is in a list:
// simulationDisabled_ keeps its old value until the World has handled the queue. Callers must
// therefore not expect the new state right after the call. An entity that may not be switched, or
// is already in the wanted state, is left alone.
void Entity::SetSimulationDisabled(bool disable) {
  if (!simulationSwitchable_ || disable == simulationDisabled_) return;
  MarkNetworkDirty(NMCUpdateGeneric);
  EntityWorld& world = CurrentEntityWorld();
  if (disable) {
    if (disablePending_) return;
    disablePending_ = true;
    if (list_ != nullptr) {
      // Remembered because GetListType answers from lastList_, while GetListType2 answers from
      // list_.
      lastList_ = list_;
      world.QueueMoveOutOrDelete(*list_, *this);
    } else {
      // Outside every list nobody would carry the request out: it takes
      // effect at once.
      disablePending_ = false;
      simulationDisabled_ = true;
      MarkNetworkDirty(NMCUpdateGeneric);
    }
  } else {
    if (enablePending_) return;
    enablePending_ = true;
    world.QueueReenable(*this);
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

void Entity::OnTransformChanged() {
  // The physics body keeps a transform of its own, so a change made on the entity has to be handed
  // over, and the body refreshed after it.
  if (zrn::PhysicsController* const body = GetPhysicsController()) {
    body->SetTransform(GetTransform());
    body->RefreshBody();
  }
}

std::array<float, 6> Entity::GetThermalParameters() const {
  const EntityType* const type = GetEntityType();
  if (type != nullptr && type->ThermalComplete()) {
    std::array<float, 6> values{};
    // Bounded by both sizes: a type with fewer than six values leaves the rest at 0, and one with
    // more has the surplus ignored.
    for (size_t i = 0; i < values.size() && i < type->Thermal().size(); ++i) values[i] = type->Thermal()[i];
    return values;
  }
  const LODShape* const model = GetShape();
  return model != nullptr ? model->thermal : std::array<float, 6>{};
}

bool Entity::IsVisibleOnServer() const { return (Flags() & zrn::EntityFlags::kVisible) != 0; }

bool Entity::IsVisibleModel() const { return (Flags() & zrn::EntityFlags::kVisible) != 0 && HasShape(); }

bool Entity::ActivityControlsEntity() const {
  for (int i = 0; i < activities_.Size(); ++i) {
    if (activities_[i] != nullptr && activities_[i]->ControlsEntity()) return true;
  }
  return false;
}

// Gives the network message type for an update class; a class without a message gives -1, which
// callers have to test for.
int32_t Entity::GetNMType(int32_t updateClass) const {
  switch (updateClass) {
    case NMCCreate: return 44;
    case NMCUpdateGeneric: return 45;
    case NMCUpdateDamage: return 124;
    case NMCUpdatePosition: return 46;
    case NMCUpdateBacktracking: return 47;
    default: return -1;
  }
}

// --- visual states -------------------------------------------------------------------------------

void Entity::AgeVisualStates(float deltaT) {
  const ProfilerScope scope("enAVS", "Entity::AgeVisualStates");
  const float delay = GetVisualStateDelay();
  if (InterpolationEnabled() && delay > 0.0f) {
    Ref<ObjectVisualState> clone = CurrentState().Clone();
    auto* const next = static_cast<EntityVisualState*>(clone.Get());
    next->SetDeltaT(deltaT);
    SetVisualState(clone);
    visualStateHistory_.Add(Ref<EntityVisualState>(next));
    const int n = visualStateHistory_.Size();
    if (n == 1) return;
    // SimulateStep subtracts deltaT only after this call, so it is taken off here to know how far
    // time will be ahead of the newest state. Adding the step lengths backwards then gives the age
    // of each older state.
    float pending = simulationSkipped_ - deltaT;
    int k = n - 2;
    for (; k >= 0; --k) {
      pending += visualStateHistory_[k + 1]->DeltaT();
      if (pending >= delay) break;
    }
    // State k is the newest one old enough for the delay; one more before it is kept as well. With
    // a delay of 0.25, steps of 0.125, nothing left over and five states, the sum reaches 0.25 at
    // k = 2, so one state is deleted and states 1 to 4 remain.
    if (k > 1) {
      visualStateHistory_.Delete(0, k - 1);
    } else if (visualStateHistory_.Size() > kMaxHistoryStates) {
      // Steps of no length never reach the delay.
      visualStateHistory_.Delete(0, visualStateHistory_.Size() - kMaxHistoryStates);
    }
    return;
  }
  // Without interpolation the past is of no use; the newest entry stays, as it is the current
  // state itself.
  const int n = visualStateHistory_.Size();
  if (n > 1) visualStateHistory_.Delete(0, n - 1);
}

// The time by which the world's clock has run past this entity's state: its own unspent time plus
// that of every holder above it, since a carried entity is seen where its late holder is.
float Entity::GetTimeAhead() const {
  float ahead = simulationSkipped_;
  const Entity* entity = this;
  for (int depth = 0; entity->hierState_ != kNoParent; ++depth) {
    if (depth >= kMaxHierarchyDepth) {
      ReportDeepHierarchy();
      break;
    }
    const Entity* const parent = entity->HierParent();
    if (parent == nullptr) break;
    ahead += parent->simulationSkipped_;
    entity = parent;
  }
  return ahead;
}

void Entity::FindRenderPosition(int32_t& index, float& factor) {
  const int n = visualStateHistory_.Size();
  index = n - 1;
  factor = 0.0f;
  if (n == 1) {
    index = 0;
    return;
  }
  float ahead = GetTimeAhead();
  const float delay = GetVisualStateDelay();
  visualStateDelayUsed_ = delay;
  // The newest state is already as old as the delay asks for, so it is shown as it is, with factor
  // 0.
  if (ahead >= delay) return;
  for (int i = n - 2; i >= 0; --i) {
    const float step = visualStateHistory_[i + 1]->DeltaT();
    ahead += step;
    if (delay <= ahead) {
      index = i;
      // Steps of no length occur, and would divide by zero.
      factor = step > 0.0f ? (ahead - delay) / step : 0.0f;
      return;
    }
  }
  // The history does not reach back far enough, so its oldest state is shown.
  index = 0;
  factor = 0.0f;
}

EntityVisualState& Entity::RenderState() {
  // Made on first need: most entities (every one a load makes) are never
  // drawn nor asked where they are seen, and would carry a second state
  // from construction to destruction for nothing.
  if (renderVisualState_ == nullptr) {
    renderVisualState_ = Ref<EntityVisualState>(static_cast<EntityVisualState*>(CurrentState().Clone().Get()));
  }
  return *renderVisualState_;
}

void Entity::UpdateRenderVisualState() {
  int32_t index = 0;
  float factor = 0.0f;
  FindRenderPosition(index, factor);
  // Everything older than the found state goes, which makes it entry 0 and its successor entry 1.
  // The indices below count on that.
  if (index > 0) visualStateHistory_.Delete(0, index);
  EntityVisualState& render = RenderState();
  if (factor > 0.0f && visualStateHistory_.Size() > 1) {
    visualStateHistory_[0]->Interpolate(*visualStateHistory_[1], factor, render);
  } else {
    render.CopyFrom(*visualStateHistory_[0]);
  }
}

float Entity::GetRenderTimeLag() const {
  if (!InterpolationEnabled() || GetVisualStateDelay() <= 0.0f) return 0.0f;
  return GetTimeAhead() - visualStateDelayUsed_;
}

float Entity::GetStateTimeLag(const ObjectVisualState& state) const {
  if (&state == &GetVisualState()) return 0.0f;
  return GetTimeAhead() - visualStateDelayUsed_;
}

const ObjectVisualState& Entity::GetVisualStateForLag(float lag) const {
  // A render state never refreshed would answer where the entity was when
  // it was made: until the first refresh the present state stands for it.
  if (lag > 0.0f && renderVisualState_ != nullptr) return *renderVisualState_;
  return GetVisualState();
}

// After a jump the drawing must not glide from the old place to the new one, so the history is cut
// to the current state. A reference is taken before the clearing and put back afterwards. A
// current state with a DeltaT of 0 keeps its past.
void Entity::OnMoved() {
  EntityVisualState& current = CurrentState();
  if (visualStateHistory_.Size() > 1 && current.DeltaT() != 0.0f) {
    Ref<EntityVisualState> keep(&current);
    visualStateHistory_.Clear();
    visualStateHistory_.Add(std::move(keep));
  }
  if (IsLocal()) movedFlag_ = 1;
}

void Entity::ResetRemoteState() {
  pendingRemote_.reset();
  if (remoteStatesHistory_ != nullptr) remoteStatesHistory_->Clear();
  OnMoved();
}

void Entity::SetRemoteStatesHistory(std::unique_ptr<RemoteStatesHistory> history) {
  remoteStatesHistory_ = std::move(history);
}

void Entity::SetPendingRemoteTransform(const Matrix4& transform) {
  if (pendingRemote_ == nullptr) pendingRemote_ = std::make_unique<PendingRemoteState>();
  pendingRemote_->transform = transform;
}

// Moves the entity along the states received from its owner and returns whether there was a new
// transform. It declines without a history, or once destruction has deformed the entity. The
// velocity is asked for after Interpolate, at the playback time the history then reports.
bool Entity::InterpolateRemoteState(float deltaT, EntityVisualState& target) {
  if (remoteStatesHistory_ == nullptr || IsDeformedByDestruction()) return false;
  Matrix4 transform = kIdentityMatrix4;
  const bool moved = remoteStatesHistory_->Interpolate(deltaT, transform.orientation, transform.position, true);
  if (moved) {
    Vector3 velocity;
    if (remoteStatesHistory_->GetVelocityAt(remoteStatesHistory_->PlaybackTime(), velocity)) {
      target.SetSpeed(velocity);
    }
    // The current state goes through Move, so that the rest of the entity follows the change; any
    // other state is just written to.
    if (&target == &GetVisualState()) {
      Move(transform);
    } else {
      target.SetTransform(transform);
    }
  }
  // The pending transform is dropped whether or not the history gave a move.
  pendingRemote_.reset();
  return moved;
}

// --- scheduling ----------------------------------------------------------------------------------

bool Entity::MaySimulate(int32_t listIndex) {
  // The area answer is worked out once a frame and shared by the passes that ask in the same
  // frame.
  if (inActiveAreaFrame_ >= CurrentEntityFrame()) return inActiveAreaCached_;
  inActiveAreaCached_ = IsInActiveArea(listIndex);
  inActiveAreaFrame_ = CurrentEntityFrame();
  return inActiveAreaCached_;
}

void Entity::SimulateStep(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("ximO", "Entity::SimulateStep");
  if ((EventMask() & zrn::EntityEvents::kFrame) != 0) {
    SendEvent(nullptr, zrn::EntityEvents::kFrame, FloatEventArgument(deltaT));
  }
  // Dating the answer back one frame makes the next MaySimulate ask again, because this step may
  // carry the entity into another area. The loops of the fast passes depend on that.
  inActiveAreaFrame_ = CurrentEntityFrame() - 1;
  // Has to come before simulationSkipped_ is reduced, as it takes deltaT off itself; the other way
  // round the step would be counted twice.
  AgeVisualStates(deltaT);
  // Cleared before the step runs, so that a request made during the step still stands for the next
  // pass.
  simulateNow_ = false;
  simulationSkipped_ -= deltaT;
  if (IsPlayerCharacter()) {
    // A player character steps fully only with its player's input; the
    // World's pass animates it only when no input step came since.
    if (!inputStepSinceWorldPass_) SimulatePlayerCharacter(deltaT, false);
    inputStepSinceWorldPass_ = false;
  } else {
    Simulate(deltaT, listIndex);
  }
  if ((EventMask() & zrn::EntityEvents::kPostFrame) != 0) {
    SendEvent(nullptr, zrn::EntityEvents::kPostFrame, FloatEventArgument(deltaT));
  }
}

// Takes at most one step per call. With a period of 0.05 and 0.12 banked it steps 0.05 and leaves
// 0.07 for later calls. With simulateNow_ set and 0.02 banked it steps those 0.02 at once. A
// period of 0 spends whatever is banked.
void Entity::SimulateOptimized(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("xim", "Entity::SimulateOptimized");
  if (simulationDisabled_) return;
  simulationSkipped_ += deltaT;
  if ((simulationSkipped_ >= simulationPrecision_ || simulateNow_) && simulationSkipped_ > 0.0f &&
      MaySimulate(listIndex)) {
    const bool wholePeriod = simulationPrecision_ > 0.0f && simulationSkipped_ >= simulationPrecision_;
    SimulateStep(wholePeriod ? simulationPrecision_ : simulationSkipped_, listIndex);
  }
}

void Entity::SimulateOptimizedOrRest(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("xim", "Entity::SimulateOptimizedOrRest");
  if (simulationDisabled_) return;
  simulationSkipped_ += deltaT;
  if (visualStateDelay_ == 0.0f && MaySimulate(listIndex)) {
    SimulateStep(simulationSkipped_, listIndex);
    return;
  }
  if ((simulationSkipped_ >= simulationPrecision_ || simulateNow_) && simulationSkipped_ > 0.0f &&
      MaySimulate(listIndex)) {
    const bool wholePeriod = simulationPrecision_ > 0.0f && simulationSkipped_ >= simulationPrecision_;
    SimulateStep(wholePeriod ? simulationPrecision_ : simulationSkipped_, listIndex);
  }
}

// Spends all banked time in one step, whatever the period, unless the area is not ready, in which
// case the time stays banked.
void Entity::SimulateRest(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("xim", "Entity::SimulateRest");
  if (simulationDisabled_) return;
  simulationSkipped_ += deltaT;
  if (simulationSkipped_ > kRestEpsilon && MaySimulate(listIndex)) SimulateStep(simulationSkipped_, listIndex);
}

void Entity::SimulateFastOptimized(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("xim", "Entity::SimulateFastOptimized");
  if (simulationDisabled_) return;
  simulationSkipped_ += deltaT;
  // A period of 0 would never use the time up.
  if (simulationPrecision_ <= 0.0f) return;
  // Catches up in whole periods: 0.12 banked at a period of 0.05 gives two steps and leaves 0.02.
  // The area is asked about before every step, and an entity deleted by its own step gets no
  // further one.
  while (simulationSkipped_ >= simulationPrecision_) {
    if (!MaySimulate(listIndex)) break;
    SimulateStep(simulationPrecision_, listIndex);
    if (IsDeleted()) break;
  }
}

void Entity::SimulateFastRest(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("xim", "Entity::SimulateFastRest");
  if (simulationDisabled_) return;
  simulationSkipped_ += deltaT;
  while (simulationSkipped_ > kRestEpsilon) {
    if (!MaySimulate(listIndex)) break;
    // The last step may be shorter than the period: 0.12 at 0.05 becomes 0.05, 0.05 and 0.02.
    const float step = simulationPrecision_ > 0.0f ? std::min(simulationSkipped_, simulationPrecision_)
                                                   : simulationSkipped_;
    SimulateStep(step, listIndex);
    if (IsDeleted()) break;
  }
  // Unlike the other passes, nothing is carried over: time that could not be spent because the
  // area was not ready is dropped too.
  simulationSkipped_ = 0.0f;
}

void Entity::SimulateAIOptimized(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("ximA", "Entity::SimulateAIOptimized");
  // A player character's own step runs its AI.
  if (simulationDisabled_ || IsPlayerCharacter()) return;
  // The AI has an account and a period of its own, separate from simulationSkipped_, so it can run
  // more rarely than the movement.
  simulationAISkipped_ += deltaT;
  if (simulationAISkipped_ >= simulationPrecisionAI_ && MaySimulate(listIndex)) {
    {
      const ProfilerScope inner("ximAO", "Entity::SimulateAIOptimized");
      SimulateAI(simulationPrecisionAI_, listIndex);
    }
    simulationAISkipped_ -= simulationPrecisionAI_;
  }
}

void Entity::SimulateAIRest(float deltaT, int32_t listIndex) {
  const ProfilerScope scope("ximA", "Entity::SimulateAIRest");
  // As in the optimised pass: a player character's own step runs its AI,
  // and a second step here would run it twice.
  if (simulationDisabled_ || IsPlayerCharacter()) return;
  simulationAISkipped_ += deltaT;
  if (simulationAISkipped_ > 0.0f) {
    {
      const ProfilerScope inner("ximAO", "Entity::SimulateAIRest");
      SimulateAI(simulationAISkipped_, listIndex);
    }
    simulationAISkipped_ = 0.0f;
  }
}

// Starts both accounts below zero, by a random part of their period, so that entities made
// together do not all step in the same frame. With a period of 0.1 and a random value of 0.4 the
// account starts at -0.04 and the first full period is reached after 0.14.
void Entity::RandomizeSimulationTime() {
  simulationSkipped_ = -(RandomFloat() * simulationPrecision_);
  simulationAISkipped_ = -(RandomFloat() * simulationPrecisionAI_);
}

bool Entity::IsInActiveArea(int32_t) { return IsAreaActiveWidened(0); }

bool Entity::IsAreaActiveWidened(int32_t margin) {
  EntityWorld& world = CurrentEntityWorld();
  const LODShape* const model = GetShape();
  const float radius = model != nullptr ? GetVisualState().Scale() * model->boundingSphere : 0.0f;
  const Vector3& position = GetVisualState().Position();
  // The square covers the sphere around the entity twice over and a little more: a radius of 10
  // asks for a range of 25.
  GridRect rect = world.ObjectGridRange(position.x, position.z, 2.0f * radius + 5.0f);
  if (margin > 0 && !rect.Empty()) {
    rect.xBeg -= margin;
    rect.zBeg -= margin;
    rect.xEnd += margin;
    rect.zEnd += margin;
    // Kept within the grid, where the world knows one.
    if (const int32_t size = world.GridSize(); size > 0) {
      rect.xBeg = std::clamp(rect.xBeg, 0, size);
      rect.zBeg = std::clamp(rect.zBeg, 0, size);
      rect.xEnd = std::clamp(rect.xEnd, 0, size);
      rect.zEnd = std::clamp(rect.zEnd, 0, size);
    }
  }
  if (world.IsAreaPrepared(rect, false)) {
    // Once the ground is ready, an earlier request is withdrawn by sending it again with an empty
    // rectangle.
    if (activeAreaRequest_ != nullptr && !activeAreaRequest_->rect.Empty()) {
      activeAreaRequest_->rect = GridRect{};
      world.RequestArea(*activeAreaRequest_);
    }
    return true;
  }
  const int32_t size = world.GridSize();
  rect.xBeg = std::clamp(rect.xBeg, 0, size);
  rect.zBeg = std::clamp(rect.zBeg, 0, size);
  rect.xEnd = std::clamp(rect.xEnd, 0, size);
  rect.zEnd = std::clamp(rect.zEnd, 0, size);
  // One request object serves the entity for its whole life. Overwriting its rectangle makes a
  // moving entity replace its old wish instead of adding another.
  if (activeAreaRequest_ == nullptr) activeAreaRequest_ = std::make_unique<AreaRequest>();
  activeAreaRequest_->rect = rect;
  return world.RequestArea(*activeAreaRequest_);
}

const AreaRequest& Entity::ActiveAreaRequest() const {
  static const AreaRequest kNone{};
  return activeAreaRequest_ != nullptr ? *activeAreaRequest_ : kNone;
}

void Entity::StepAnimatedTextures(const EntityType* type, float deltaT) {
  for (int k = 0; k < animatedTexturePhases_.Size(); ++k) {
    float phase = animatedTexturePhases_[k] + deltaT * (type != nullptr ? type->GetAnimatedTextureRate(k) : 0.0f);
    // Infinity or NaN would otherwise stay in the phase through every later step.
    if (!std::isfinite(phase)) phase = 0.0f;
    // Keeps the fraction, for rates of either sign: 1.15 becomes 0.15 and -0.15 becomes 0.85.
    phase -= std::floor(phase);
    animatedTexturePhases_[k] = phase;
  }
}

void Entity::Simulate(float deltaT, int32_t listIndex) { SimulateWithType(GetEntityType(), deltaT, listIndex); }

void Entity::SimulateWithType(const EntityType* type, float deltaT, int32_t listIndex) {
  if (animatedTexturePhases_.Size() > 0) StepAnimatedTextures(type, deltaT);
  // Without sources or a bounding selection the controllers' step changes
  // nothing; the check reads only the shared type, not the entity's model.
  if (type != nullptr && type->HasAnimatedControllers() && !type->SkipsAnimationControllers()) {
    AnimateControllers(deltaT, listIndex);
  }
  // Tested after the animation, and not for an entity already deleted, so an ambient entity is
  // given up at the end of its step.
  if (ambient_ != nullptr && !IsDeleted() && !ambient_->MayLive(*this, CurrentEntityWorld().GetCameraObject())) {
    SetDelete();
  }
}

void Entity::SimulateAI(float deltaT, int32_t listIndex) {
  int kept = 0;
  for (int i = 0; i < activities_.Size(); ++i) {
    // Held by a reference of its own, so that the activity outlives a change its own step makes to
    // the list. Those that return true are moved down in order; of three whose second one ends,
    // the third moves to slot 1 and the list shrinks to two.
    const Ref<EntityActivity> activity = activities_[i];
    if (activity != nullptr && activity->Simulate(*this, deltaT, listIndex)) activities_[kept++] = activity;
  }
  if (kept < activities_.Size()) activities_.Resize(kept);
  UpdateFSMs();
}

StepStateHistory& Entity::MakeStepStateHistory() {
  if (stepStateHistory_ == nullptr) stepStateHistory_ = std::make_unique<StepStateHistory>();
  return *stepStateHistory_;
}

// One numbered step driven by a player's input, independent of the World's passes. The number goes
// up first, because the record and the message sent afterwards both carry it. Banked time is set
// to zero, so the World does not step the same time again.
void Entity::SimulatePlayerStep(float deltaT, int32_t listIndex) {
  ++simulationStep_;
  simulationSkipped_ = 0.0f;
  SetSecondaryPrecisions(deltaT);
  AgeVisualStates(deltaT);
  if (IsPlayerCharacter()) {
    SimulatePlayerCharacter(deltaT, true);
    // Tells the World's next SimulateStep to leave out its own animation of the character.
    inputStepSinceWorldPass_ = true;
  } else {
    SimulateAI(deltaT, listIndex);
    Simulate(deltaT, listIndex);
  }
  SetSecondaryPrecisions(deltaT);
  if (!HasActivePhysics()) {
    const EntityVisualState& state = CurrentState();
    MakeStepStateHistory().Record(StepStateRecord{simulationStep_, state.Transform(), {}, {}});
  }
  EntityNetwork& network = CurrentEntityNetwork();
  network.SendPlayerStepState(*this, simulationStep_);
  if (!IsPlayerCharacter()) AfterControlledStep();
  network.FinishPlayerStep(*this);
}

// A bare step of one period: unlike SimulatePlayerStep it does not raise the step number, age the
// visual states, record the result or send anything.
void Entity::RunInputStep() {
  if (IsPlayerCharacter()) {
    SimulatePlayerCharacter(simulationPrecision_, true);
    inputStepSinceWorldPass_ = true;
  } else {
    SimulateAI(simulationPrecision_, 5);
    Simulate(simulationPrecision_, 5);
  }
}

void Entity::SimulateStep() { RunInputStep(); }

void Entity::SendBacktrackingState(int32_t player) { CurrentEntityNetwork().SendStepState(*this, player); }

void Entity::StepToInputStep(int32_t player, int32_t count) { SimulateToStep(*this, count, player); }

void Entity::CountToInputStep(int32_t player, int32_t count) { CountToStep(*this, count, player); }

// Chooses a level from 0 (near) to 3 (far) by the distance to the nearest observer. With no
// observers the distance stays at its huge start value and the level is 3 before the limits are
// applied.
int32_t Entity::GetPrecisionLevel(const Vector3* positions, int32_t count) {
  const int32_t hi = MaxPrecisionLevel();
  const int32_t lo = MinPrecisionLevel();
  if (lo >= hi) return hi;
  // A sleeping or switched-off entity is as far as can be.
  int32_t level = 3;
  if (!simulationDisabled_ && !sleeping_) {
    const Vector3& position = GetVisualState().Position();
    // Four running minima, so that the observers are not one chain of
    // dependent comparisons.
    float nearest[4] = {1e20f, 1e20f, 1e20f, 1e20f};
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
      for (int lane = 0; lane < 4; ++lane) {
        nearest[lane] = std::min(nearest[lane], (positions[i + lane] - position).SquaredSize());
      }
    }
    for (; i < count; ++i) nearest[0] = std::min(nearest[0], (positions[i] - position).SquaredSize());
    float c = std::min(std::min(nearest[0], nearest[1]), std::min(nearest[2], nearest[3]));
    const LODShape* const model = GetShape();
    const float d = model != nullptr ? GetVisualState().Scale() * model->boundingSphere : 0.0f;
    // The size counts only when it is at least a fifth of the distance, as 0.04 is 0.2 squared;
    // this saves a square root for the rest. At distance 100 a radius of 30 passes (900 against
    // 400) and 70 is used instead, while a radius of 10 leaves the 100. An observer inside the
    // sphere gives 0.
    if (d * d >= 0.04f * c && c > 0.0f) {
      const float outside = std::max(std::sqrt(c) - d, 0.0f);
      c = outside * outside;
    }
    const float view = CurrentEntityWorld().GetObjectViewDistance();
    // For a view distance of 1000 the limits are 100, 1000 and 1500; for one of 200 the nearest
    // limit is 60.
    const float near = std::min(0.3f * view, 100.0f);
    if (c > (view + 500.0f) * (view + 500.0f)) {
      level = 3;
    } else if (c > view * view) {
      level = 2;
    } else if (c > near * near) {
      level = 1;
    } else {
      level = 0;
    }
  }
  level = std::max(std::min(level, hi), lo);
  if (IsLocal()) listIndex_ = static_cast<uint8_t>(level);
  return level;
}

int32_t Entity::GetPrecision(const Vector3* observers, int32_t count) { return GetPrecisionLevel(observers, count); }

void Entity::ResetStepCounting() {
  // SimulatePlayerStep counts up before it uses the number, so the first step after this is step
  // 0.
  simulationStep_ = -1;
  if (stepStateHistory_ != nullptr) stepStateHistory_->Clear();
}

void Entity::ContinueStepCountingAt(int32_t step) {
  // The states recorded so far are numbered in another player's steps.
  ResetStepCounting();
  simulationStep_ = step;
}

// --- hierarchy -----------------------------------------------------------------------------------

Entity* Entity::HierParent() const {
  // Walked on every move and every frame: a class test, not a run-time cast.
  // The link is only ever made to an entity.
  Object* const parent = static_cast<Object*>(hierParent_.TargetNetworkObject());
  return parent != nullptr && parent->IsKindOf(NetworkObjectKind::Entity) ? static_cast<Entity*>(parent) : nullptr;
}

void Entity::ReportDeepHierarchy() const {
  if (deepHierarchyReported_) return;
  deepHierarchyReported_ = true;
  LstF("Hierarchy of %s deeper than %d levels: the walk stops there", GetDebugName(), kMaxHierarchyDepth);
}

// Keeps the hierarchy free of rings: walks up from the proposed parent and refuses when it meets
// this entity, which covers an entity made its own parent. Null is accepted and means no parent.
// The walk stops at the depth limit, so a ring further up is not proved absent.
bool Entity::AcceptsParent(const Entity* parent) const {
  const Entity* current = parent;
  for (int depth = 0; current != nullptr && depth <= kMaxHierarchyDepth; ++depth) {
    if (current == this) {
      LstF("Hierarchy parent refused for %s: the chain leads back to it", GetDebugName());
      return false;
    }
    if (current->hierState_ == kNoParent) break;
    current = current->HierParent();
  }
  return true;
}

// Gives the highest entity that can be reached; without a parent, or with a link that leads
// nowhere, that is the entity itself or the last one found.
Entity* Entity::HierarchyRoot() {
  Entity* entity = this;
  for (int depth = 0; entity->hierState_ != kNoParent; ++depth) {
    if (depth >= kMaxHierarchyDepth) {
      ReportDeepHierarchy();
      break;
    }
    Entity* const parent = entity->HierParent();
    if (parent == nullptr) break;
    entity = parent;
  }
  return entity;
}

void Entity::RefileUnderRoot() { CurrentEntityNetwork().UpdateObjectInfo(HierarchyRoot()->GetNetworkId()); }

// Changes the link but not hierState_, unlike AttachToParent and SetCarriedBy. The update is
// marked even when the parent stays the same.
void Entity::SetHierarchyParent(Entity* parent) {
  if (!AcceptsParent(parent)) return;
  if (HierParent() != parent) {
    LinkParent(parent);
    RefileUnderRoot();
  }
  MarkNetworkDirty(NMCUpdateGeneric);
}

void Entity::AttachToParent(Entity* parent) {
  if (!AcceptsParent(parent)) return;
  // Must be set before RefileUnderRoot: HierarchyRoot does not climb from an entity whose state is
  // kNoParent and would return the entity itself.
  hierState_ = kAttached;
  LinkParent(parent);
  RefileUnderRoot();
  RefileInWorld();
}

// Like AttachToParent, but the entity is not refiled in the World.
void Entity::SetCarriedBy(Entity* parent) {
  if (!AcceptsParent(parent)) return;
  hierState_ = kCarried;
  LinkParent(parent);
  RefileUnderRoot();
}

// For an entity that already has a hierarchy state it swaps the link alone: neither the state nor
// the filing under the root is touched.
void Entity::AttachOrRelink(Entity* parent) {
  if (hierState_ == kNoParent) {
    AttachToParent(parent);
    return;
  }
  if (!AcceptsParent(parent)) return;
  LinkParent(parent);
}

void Entity::LinkParent(Entity* parent) {
  hierParent_ = ObjectLink(parent);
  // A new link earns a new report should it get lost in turn.
  lostParentReported_ = false;
}

// Finds where a held entity is. If the parent has it in an attachment slot, the slot's transform
// is the answer; otherwise the parent's own transform stands for it, and where the parent is held
// too, the question moves up. The result is false when the direct parent is missing. The origin is
// passed along so that a report of excessive depth names the entity first asked about.
bool Entity::ParentTransform(const ObjectVisualState& state, Matrix4& transform, int depth,
                             const Entity& origin) const {
  const Entity* const parent = HierParent();
  if (parent == nullptr) return false;
  const float lag = GetStateTimeLag(state);
  for (int32_t i = 0; i < parent->GetAttachmentCount(); ++i) {
    Matrix4 point = kIdentityMatrix4;
    if (parent->GetAttachment(i, lag, point) == this) {
      transform = point;
      return true;
    }
  }
  // The same lag is used for the parent, so that both are taken from the same moment.
  const ObjectVisualState& parentState = parent->GetVisualStateForLag(lag);
  if (parent->hierState_ == kNoParent) {
    transform = parentState.Transform();
    return true;
  }
  if (depth >= kMaxHierarchyDepth) {
    origin.ReportDeepHierarchy();
    transform = parentState.Transform();
    return true;
  }
  if (!parent->ParentTransform(parentState, transform, depth + 1, origin)) transform = kIdentityMatrix4;
  return true;
}

// For a held entity the given state serves to choose the moment; its own transform does not enter
// the result. A lost parent gives identity.
Matrix4 Entity::GetWorldTransform(const ObjectVisualState& state) const {
  if (hierState_ == kNoParent) return state.Transform();
  Matrix4 transform = kIdentityMatrix4;
  if (!ParentTransform(state, transform, 0, *this)) return kIdentityMatrix4;
  return transform;
}

Matrix4 Entity::GetInvWorldTransform(const ObjectVisualState& state) const {
  if (hierState_ == kNoParent) return state.GetInvTransform();
  Matrix4 transform = kIdentityMatrix4;
  if (!ParentTransform(state, transform, 0, *this)) return kIdentityMatrix4;
  FrameBase frame;
  frame.SetTransformDetect(transform);
  return frame.GetInvTransform();
}

// A held entity moves with the top of its chain, so the speed is the root's and its own is
// ignored. A missing parent gives zero.
Vector3 Entity::WorldSpeedAt(int depth, const Entity& origin) const {
  if (hierState_ == kNoParent) return CurrentState().Speed();
  const Entity* const parent = HierParent();
  if (parent == nullptr) return {};
  if (depth >= kMaxHierarchyDepth) {
    origin.ReportDeepHierarchy();
    return parent->CurrentState().Speed();
  }
  return parent->WorldSpeedAt(depth + 1, origin);
}

Vector3 Entity::GetWorldSpeed() const { return WorldSpeedAt(0, *this); }

Vector3 Entity::GetWorldPosition(const ObjectVisualState& state) const {
  if (hierState_ == kNoParent) return state.Position();
  Matrix4 transform = kIdentityMatrix4;
  if (!ParentTransform(state, transform, 0, *this)) {
    // Replication asks every frame: one line per lost parent, not a flood.
    if (!lostParentReported_) {
      lostParentReported_ = true;
      LstF("Error %s: has no _hierParent, but it's in _outVehicles", GetDebugName());
    }
    return {};
  }
  return transform.position;
}

// Tests the state first, since a link can remain on an entity that counts as having no parent.
NetworkObject* Entity::HierarchyParent() const { return hierState_ != kNoParent ? HierParent() : nullptr; }

void Entity::VisitHierarchy(const std::function<void(NetworkObject&)>& visit) {
  // Each entity once, so that occupants hung in a ring end the walk.
  std::vector<Entity*> reached{this};
  // Walks by index because the list grows during the loop, which would invalidate iterators.
  // Holders are visited before what they hold, and visit runs before the holder's occupants are
  // read, so changes it makes to them are seen.
  for (size_t next = 0; next < reached.size(); ++next) {
    Entity* const holder = reached[next];
    visit(*holder);
    for (int32_t i = 0; i < holder->GetAttachmentCount(); ++i) {
      Matrix4 point = kIdentityMatrix4;
      Entity* const occupant = holder->GetAttachment(i, 0.0f, point);
      if (occupant != nullptr && std::find(reached.begin(), reached.end(), occupant) == reached.end())
        reached.push_back(occupant);
    }
    holder->VisitInventoryChildren([&reached](Entity& held) {
      if (std::find(reached.begin(), reached.end(), &held) == reached.end()) reached.push_back(&held);
    });
  }
}

EntityListState Entity::EntityLists() const {
  return EntityListState{GetListType(), GetListType2(), simulationDisabled_, hierState_};
}

// True for the type itself as well as for its ancestors, with letter case ignored; a null type
// gives false. The bound ends the walk if the parent links form a ring.
bool TypeDerivesFromName(const ObjectType* type, const char* className) {
  int depth = 0;
  for (const ObjectType* current = type; current != nullptr && depth < 1024;
       current = current->GetParentType(), ++depth) {
    if (StrICmp(current->GetClassName().CStr(), className) == 0) return true;
  }
  return false;
}
