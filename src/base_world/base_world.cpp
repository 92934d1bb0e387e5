/*
 * Keeps a world's entities findable by id and by name, and tracks which are active, not visible or
 * awaiting removal. An entity enters through AddEntity and leaves through RemoveEntity,
 * ForgetEntity or FinishRemoval, each of which lowers the entity count and clears the entity's
 * world; of these only FinishRemoval also destroys it. Process-wide pointers name the current
 * world, the landscape and the shape hooks, and a locked list remembers worlds that have been made
 * current or landscape. A world reads the hooks once, at construction, so they must be installed
 * before it is made if it is to have shapes.
 */
#include "src/base_world/base_world.h"

#include <algorithm>
#include <cstring>

#include "src/base_world/entity_queries.h"
#include "src/base_world/light.h"
#include "src/base_world/physics_controller.h"
#include "src/base_world/world_shape_hooks.h"
#include "src/script/host/quillon_script_context.h"
#include "src/system/engine_events.h"

namespace zrn {

const TypeInfo BaseWorld::kTypeInfo{"BaseWorld"};

namespace {

std::atomic<BaseWorld*> gCurrentWorld{nullptr};
std::atomic<const WorldShapeHooks*> gShapeHooks{nullptr};
std::atomic<BaseWorld*> gLandscape{nullptr};

// Guards only gKnownWorlds; the atomic pointers above are changed outside it.
std::mutex gWorldsLock;
std::vector<const BaseWorld*> gKnownWorlds;

void RememberWorld(const BaseWorld* world) {
  if (world == nullptr) return;
  const std::lock_guard<std::mutex> lock(gWorldsLock);
  if (std::find(gKnownWorlds.begin(), gKnownWorlds.end(), world) == gKnownWorlds.end())
    gKnownWorlds.push_back(world);
}

}  // namespace

// --- construction -------------------------------------------------------------------

// The listener finds the entity's script context when the event comes, so
// a world made before the context still routes events to scripts.
BaseWorld::BaseWorld()
    : entityEventListener_(&scriptListener_),
      shapeHooks_(InstalledWorldShapeHooks()),
      shapes_(shapeHooks_ != nullptr ? shapeHooks_->create() : nullptr) {
  SetLoadProgressClock(nullptr);
  const float black[4] = {0, 0, 0, 1};
  CreateWorldLight(black, black, black, Vector3{0, 0, -1});
}

BaseWorld::~BaseWorld() {
  // Comes first, so that the current world and the landscape stop naming this object before its
  // parts are torn down.
  ForgetWorld(this);
  nameIndex_.Clear();
  // Records still linked must not unlink through the head that goes now.
  while (attached_ != nullptr) attached_->Unlink();
  // Shapes exist only if hooks were found at construction, so this one test covers both pointers.
  if (shapes_ != nullptr) shapeHooks_->destroy(shapes_);
}

void BaseWorld::MakeShapesCurrent() const {
  if (shapes_ != nullptr) shapeHooks_->makeCurrent(shapes_);
}

void BaseWorld::Release() {
  // fetch_sub returns the count before the decrement, so 1 means this was the last reference. The
  // world must have been created with new.
  if (references_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

// --- registration -------------------------------------------------------------------

std::vector<BaseWorld::NamedEntity>::iterator BaseWorld::FindNamed(const Entity& entity) {
  // The records are sorted by entity address, and AddEntity must insert with the same comparison.
  // std::less gives unrelated pointers a total order, which a plain < does not promise.
  const auto at = std::lower_bound(
      entityNames_.begin(), entityNames_.end(), &entity,
      [](const NamedEntity& record, const Entity* key) { return std::less<>()(record.entity, key); });
  // The lower bound may be the record of the next higher address, hence the equality test.
  return at != entityNames_.end() && at->entity == &entity ? at : entityNames_.end();
}

std::vector<BaseWorld::NamedEntity>::const_iterator BaseWorld::FindNamed(
    const Entity& entity) const {
  return const_cast<BaseWorld*>(this)->FindNamed(entity);
}

void BaseWorld::AddEntity(Entity& entity, std::string_view name) {
  entity.SetWorld(this);
  if (entity.Id() != 0) entitiesById_.Insert(IdEntry{entity.Id(), &entity});
  // An entity that already has a name record keeps it; a second name is ignored.
  if (!name.empty() && FindNamed(entity) == entityNames_.end()) {
    auto copy = std::make_unique<char[]>(name.size() + 1);
    std::memcpy(copy.get(), name.data(), name.size());
    copy[name.size()] = 0;
    // The index is given the copy, not the caller's text, which need not be terminated or outlive
    // the call. Moving the copy into its record below leaves the characters at the same address.
    nameIndex_.Insert(copy.get(), &entity);
    const auto at = std::lower_bound(
        entityNames_.begin(), entityNames_.end(), &entity,
        [](const NamedEntity& record, const Entity* key) { return std::less<>()(record.entity, key); });
    entityNames_.insert(at, NamedEntity{&entity, std::move(copy)});
  }
  if ((entity.Flags() & EntityFlags::kActive) != 0) active_.Insert(&entity);
  // Raised on every call, while each way out lowers it by one, so the calls must pair up.
  ++entityCount_;
}

void BaseWorld::RemoveFromIdList(Entity& entity) {
  // Only this entity: a second entity of the same id was never indexed.
  if (entity.Id() != 0) entitiesById_.Erase(IdEntry{entity.Id(), &entity});
}

void BaseWorld::TakeOffLists(Entity& entity) {
  notVisible_.Erase(&entity);
  active_.Erase(&entity);
  TakeOffIndexes(entity);
}

void BaseWorld::TakeOffIndexes(Entity& entity) {
  RemoveFromIdList(entity);
  const auto named = FindNamed(entity);
  if (named != entityNames_.end()) {
    // Must precede the erase, which frees the text passed here.
    nameIndex_.Remove(named->name.get(), &entity);
    entityNames_.erase(named);
  }
}

// Unlike RemoveEntity, this neither checks that the entity belongs here, nor reports the change,
// nor resets the physics controller.
void BaseWorld::ForgetEntity(Entity& entity) {
  TakeOffLists(entity);
  const auto pending = std::find(pendingRemoval_.begin(), pendingRemoval_.end(), &entity);
  if (pending != pendingRemoval_.end()) pendingRemoval_.erase(pending);
  --entityCount_;
  ForgetDecalOwner(entity);
  entity.SetWorld(nullptr);
}

void BaseWorld::RemoveEntity(Entity& entity) {
  // Also makes a repeated call harmless to the count, since the first one cleared the entity's
  // world.
  if (entity.World() != this) return;
  notVisible_.Erase(&entity);
  active_.Erase(&entity);
  // Reported while the entity can still be found by name and id, but is already off the active and
  // not visible lists.
  OnEntityChanged(entity, true);
  TakeOffIndexes(entity);
  // A deleted entity removed here is no longer the flush's to free.
  pendingRemoval_.erase(std::remove(pendingRemoval_.begin(), pendingRemoval_.end(), &entity),
                        pendingRemoval_.end());
  --entityCount_;
  entity.SetPhysicsController(nullptr);
  ForgetDecalOwner(entity);
  entity.SetWorld(nullptr);
}

Entity* BaseWorld::FindEntityByName(const char* name) const {
  return nameIndex_.Find(name);
}

Entity* BaseWorld::FindEntityById(int64_t id) const {
  return id != 0 ? entitiesById_.Find(id).entity : nullptr;
}

// The view points into the entity's name record and is valid until that entity is taken off the
// indexes. An unnamed entity gives an empty view.
std::string_view BaseWorld::EntityName(const Entity& entity) const {
  const auto named = FindNamed(entity);
  return named != entityNames_.end() ? std::string_view(named->name.get()) : std::string_view();
}

void BaseWorld::FinishRemoval(Entity& entity) {
  --entityCount_;
  // Cleared before the destruction, so that code run by Destroy no longer finds this world through
  // the entity.
  entity.SetWorld(nullptr);
  Entity::Destroy(&entity);
}

void BaseWorld::FlushPendingRemovals() {
  std::vector<Entity*> pending;
  // Swapped out first: if destroying an entity queues another, it goes into the emptied member and
  // not into the vector being walked, and waits for the next flush.
  pending.swap(pendingRemoval_);
  for (Entity* const entity : pending) FinishRemoval(*entity);
}

void BaseWorld::DeleteAllEntities() {
  // Code run by the deletions may ask for the current world, so this one takes the place until the
  // end. The previous one may be null, which SetCurrentWorld accepts.
  BaseWorld* const previous = SetCurrentWorld(this);
  notVisible_.Clear();
  active_.Clear();
  if (std::unique_ptr<EntityIterator> entities = CreateEntityIterator()) {
    // Collected first: releasing an entity may change what the derived
    // world's iteration walks.
    std::vector<Entity*> all;
    while (Entity* const entity = entities->Next()) all.push_back(entity);
    for (Entity* const entity : all) {
      // A deleted entity waits in the pending list and is freed with it.
      ReportLoadProgress(0, false);
      if (entity->IsDeleted() || entity->World() != this) continue;
      entity->Release();
      // Must come before Destroy, because removal still reads the entity's id and world.
      RemoveEntity(*entity);
      Entity::Destroy(entity);
    }
  }
  FlushPendingRemovals();
  heldWithEntities_.clear();
  entityCount_ = 0;
  SetCurrentWorld(previous);
}

void BaseWorld::Clear() {
  // Not put back at the end: after Clear this world remains the current one.
  SetCurrentWorld(this);
  ReleasePostProcess();
  lightStamp_ = 1;
  ReleaseCameras();
  DeleteAllEntities();
  heldWithEntities_.clear();
  RemoveDecals();
  RemoveAllLights();
  // Released after the entities, decals and lights, so what is held here outlives them.
  heldUntilClear_.clear();
  visQueryCounter_ = 1;
}

// --- clock, events, attached objects ---------------------------------------------------

double BaseWorld::Step(double step, double engineTime) {
  // A longer frame is cut to the limit, so world time falls behind engine time instead of jumping.
  // The caller gets back the step really used.
  step = std::min(step, kLongestStep);
  frameStep_ = step;
  engineTime_ = engineTime;
  worldTime_ += step;
  // Nothing else releases decals on a server, which draws none.
  SweepDecals();
  return step;
}

void BaseWorld::AttachObject(int32_t flag, LinkRecord& record) {
  // New records go in at the head, and back holds the address of the pointer that leads to the
  // record. After attaching A and then B the list runs B, A, with A.back at B.next and B.back at
  // attached_. A nonzero flag, or a record already linked, changes only the owner.
  if (flag == 0 && !record.Linked()) {
    record.next = attached_;
    if (attached_ != nullptr) attached_->back = &record.next;
    attached_ = &record;
    record.back = &attached_;
  }
  record.owner = this;
}

void BaseWorld::PostWorldEvent(const Event& event) {
  if (worldEventSink_ != nullptr) worldEventSink_->OnEvent(event);
}

// Nothing here can stop a particle: the trace ends at the target, and its other fields stay as the
// caller set them.
int32_t BaseWorld::TraceParticle(void*, MTrace& trace, const Vector3&, const Vector3& to) {
  trace.end[0] = to.x;
  trace.end[1] = to.y;
  trace.end[2] = to.z;
  return 0;
}

// --- not present in the base world ---------------------------------------------------

void BaseWorld::TraceLine(MTrace&, EntityTraceFilter*) {}
void BaseWorld::SphereQuery(const float[3], float, QueryEntityIterator&) {}


// --- the current world and the landscape ------------------------------------------------

void InstallWorldShapeHooks(const WorldShapeHooks* hooks) {
  // Pairs with the acquire load below, so a thread that sees the pointer also sees the table
  // filled in before this call.
  gShapeHooks.store(hooks, std::memory_order_release);
}
const WorldShapeHooks* InstalledWorldShapeHooks() {
  return gShapeHooks.load(std::memory_order_acquire);
}

BaseWorld* SetCurrentWorld(BaseWorld* world) {
  RememberWorld(world);
  // The shapes are switched before the world is published as current. With null, the shapes last
  // made current stay so.
  if (world != nullptr) world->MakeShapesCurrent();
  return gCurrentWorld.exchange(world, std::memory_order_acq_rel);
}
BaseWorld* CurrentWorld() {
  return gCurrentWorld.load(std::memory_order_acquire);
}

BaseWorld* GetLandscape() {
  return gLandscape.load(std::memory_order_acquire);
}
void SetLandscape(BaseWorld* landscape) {
  RememberWorld(landscape);
  gLandscape.store(landscape, std::memory_order_release);
}

// Compares addresses and never dereferences, so it may be asked about a pointer whose world is
// already gone. A world that was never current or landscape is not known.
bool IsKnownWorld(const BaseWorld* world) {
  if (world == nullptr) return false;
  const std::lock_guard<std::mutex> lock(gWorldsLock);
  return std::find(gKnownWorlds.begin(), gKnownWorlds.end(), world) != gKnownWorlds.end();
}

void ForgetWorld(const BaseWorld* world) {
  if (world == nullptr) return;
  BaseWorld* expected = const_cast<BaseWorld*>(world);
  gCurrentWorld.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  // Set again because a failed exchange overwrites it with the pointer it found; otherwise the
  // landscape would be compared with the current world.
  expected = const_cast<BaseWorld*>(world);
  gLandscape.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
  const std::lock_guard<std::mutex> lock(gWorldsLock);
  gKnownWorlds.erase(std::remove(gKnownWorlds.begin(), gKnownWorlds.end(), world),
                     gKnownWorlds.end());
}

}  // namespace zrn
