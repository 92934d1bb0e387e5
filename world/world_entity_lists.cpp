// The World's entity containers: joining them, the deferred removal at each
// list's clean-up, moving out of simulation, sleeping and waking, the timed
// redistribution between precision lists and the search by id.

#include <algorithm>
#include <cinttypes>
#include <utility>

#include "core/diagnostics.h"
#include "entities/entity_ai.h"
#include "landscape/landscape.h"
#include "world/world.h"
#include "world/world_economy.h"
#include "world/world_network.h"

namespace {

// Precision lists of the three distributed containers are redistributed
// this often (game seconds).
constexpr float kInvisibleRedistributionPeriod = 1.5f;
// Visible entities are sorted more often than invisible ones, every 1.0 s against every 1.5 s.
constexpr float kVisibleRedistributionPeriod = 1.0f;
// Entities with a longer simulation period go to the very slow list.
constexpr float kSlowPeriodLimit = 10.0f;
// The entity event raised when an entity is ready in the world.
constexpr int32_t kInitEvent = 13;

void MarkDirty(Entity& entity) { TheWorldNetwork().MarkObjectDirty(entity, 0); }

}  // namespace

// --- joining -----------------------------------------------------------------------------------

void World::AddVehicle(Entity& entity) {
  // An entity carried out of the lists (a person that sat in a vehicle)
  // leaves the out list as it joins them: no walk or id search may find it
  // in both.
  RemoveOutVehicle(entity);
  _vehicles.Add(entity, landscape_);
  entityNotices_.Notify(entity);
}

void World::AddAnimal(Entity& entity) {
  _animals.Add(entity, landscape_);
  entityNotices_.Notify(entity);
}

void World::AddFastVehicle(Entity& entity) {
  _fastVehicles.Add(entity, landscape_);
  // A projectile may pass the listener, and its shot hushes the shooting.
  if (bulletSoundManager_ != nullptr) bulletSoundManager_->Add(entity);
  if (envSoundManager_ != nullptr) envSoundManager_->NotifyShot(entity.GetTransform().position);
}

// The period decides first: a value above 10 goes to the very slow list and returns there, before
// the economy and the entity notices are told. The test is strict, so exactly 10 goes on to the
// sleeping check.
void World::AddSlowVehicle(Entity& entity) {
  if (entity.SimulationPrecision() > kSlowPeriodLimit) {
    _verySlowVehicles.Add(entity, landscape_);
    return;
  }
  if (entity.IsSleeping()) {
    // A sleeping entity joins no list, so no list's Add is given the Landscape for it; it is
    // entered in the Landscape directly before it is filed in its set.
    if (landscape_ != nullptr) landscape_->AddObject(entity, nullptr, nullptr, false);
    AddStaticObject(entity);
  } else {
    _slowVehicles.Add(entity, landscape_);
  }
  TheWorldEconomy().EntityAdded(entity);
  entityNotices_.Notify(entity);
}

void World::AddStaticEntity(Entity& entity) {
  // An entity that a list already holds is left alone, so a repeated call does not raise its init
  // event again.
  if (entity.List() != nullptr) return;
  entity.Move(entity.GetVisualState().Transform());
  if (auto* const ai = dynamic_cast<EntityAI*>(&entity)) ai->OnEvent(kInitEvent);
  if (entity.SimulationPrecision() > kSlowPeriodLimit) {
    _verySlowVehicles.AddEntity(entity);
  } else {
    _slowVehicles[EntitiesDistributed::kVisibleNear].AddEntity(entity);
  }
}

// Files the entity in the sleeping set its kind selects, without touching the sleeping flag;
// callers set that themselves. A switched-off entity sits in the set with the flag clear, and
// ProcessSimulationSwitches tells it from a true sleeper by that. RemoveStaticObject chooses the
// set by the same test, so IsEntityAI must not change its answer while the entity is filed.
void World::AddStaticObject(Entity& entity) {
  (entity.IsEntityAI() ? _sleepingItems : _sleepingVehicles).Insert(entity);
  MarkDirty(entity);
}

void World::RemoveStaticObject(Entity& entity) {
  (entity.IsEntityAI() ? _sleepingItems : _sleepingVehicles).Remove(entity);
  entity.SetSleeping(false);
}

void World::ReturnCarriedEntity(Entity& entity) {
  // Leaving the out list comes first and is harmless for an entity that is not in it. The list
  // check then keeps an entity that has already rejoined from being listed twice.
  RemoveOutVehicle(entity);
  if (entity.List() == nullptr) AddSlowVehicle(entity);
}

void World::AddOutVehicle(Entity& entity) {
  // The slot number doubles as the membership mark: 0 or more is the entity's index in
  // _outVehicles, -1 means it is not there. A second call therefore adds nothing.
  if (entity.ListBookkeeping().outSlot >= 0) return;
  entity.ListBookkeeping().outSlot = static_cast<int32_t>(_outVehicles.size());
  _outVehicles.emplace_back(&entity);
  idIndex_.Enter(entity);
}

void World::RemoveOutVehicle(Entity& entity) {
  const int32_t slot = entity.ListBookkeeping().outSlot;
  if (slot < 0) return;
  entity.ListBookkeeping().outSlot = -1;
  idIndex_.Leave(entity);
  // The slot stays empty until enough are to close them up in one pass.
  const Ref<Entity> released = std::move(_outVehicles[static_cast<size_t>(slot)]);
  // Closing up waits until at least half the slots are empty. With six slots, the first two
  // removals give 2 and 4, both below 6, and return; the third gives 6 and goes on to the
  // compaction.
  if (++outHoles_ * 2 < static_cast<int>(_outVehicles.size())) return;
  size_t kept = 0;
  for (Ref<Entity>& held : _outVehicles) {
    if (held == nullptr) continue;
    // Survivors move down in their old order, so each one's stored slot must be rewritten with the
    // move; a stale number would make a later removal empty another entity's slot.
    held->ListBookkeeping().outSlot = static_cast<int32_t>(kept);
    _outVehicles[kept++] = std::move(held);
  }
  _outVehicles.resize(kept);
  outHoles_ = 0;
}

// Only queues the request: the entity stays in its sleeping set until ProcessWakeUps runs.
// RemoveWakeUp looks at the waking flag before it searches the queue, so flag and queue entry have
// to be set together.
void World::AddWakeUp(Entity& entity) {
  entity.SetWaking(true);
  _wakeyVehicles.emplace_back(&entity);
}

void World::RemoveWakeUp(Entity& entity) {
  if (!entity.IsWaking()) return;
  entity.SetWaking(false);
  const auto found = std::find(_wakeyVehicles.begin(), _wakeyVehicles.end(), &entity);
  if (found != _wakeyVehicles.end()) _wakeyVehicles.erase(found);
}

void World::AddCloudlet(Entity& entity) { cloudlets_.emplace_back(&entity); }

void World::AddEffect(Entity& entity) { effects_.emplace_back(&entity); }

void World::AddParticleSource(Entity& entity) {
  particleSources_.emplace_back(&entity);
  if (landscape_ != nullptr) landscape_->AddObject(entity, nullptr, nullptr, false);
}

void World::RemoveParticleSource(Entity& entity) {
  const auto found = std::find(particleSources_.begin(), particleSources_.end(), &entity);
  if (found == particleSources_.end()) return;
  // The reference is held past the erase because this vector may be the entity's last owner, and
  // the Landscape still needs the entity below.
  const Ref<Entity> keep = std::move(*found);
  particleSources_.erase(found);
  if (landscape_ != nullptr) landscape_->RemoveObject(entity);
}

// --- clean-up ----------------------------------------------------------------------------------

void World::CleanUpList(EntityList& list, int* keepIndex) {
  // The callback's result tells the list whether the entity leaves it: true once RemoveOrMoveOut
  // has removed it or filed it elsewhere, false when it stays.
  list.CleanUp([this](Entity& entity) { return RemoveOrMoveOut(entity); }, keepIndex);
}

void World::CleanUpDistributed(EntitiesDistributed& container) {
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) CleanUpList(container[precision]);
}

// Carries out the pending request of one entity; the first case that applies wins. Deletion comes
// before attachment, attachment before switch-off and switch-off before sleep, so an entity that
// is both attached and queued to sleep is filed out and does not reach the sleep branch in this
// call.
bool World::RemoveOrMoveOut(Entity& entity) {
  if (entity.IsDeleted()) {
    // Deleted, it leaves the World as one moved out does: the economy frees
    // the loot point it lay on.
    TheWorldEconomy().EntityMovedOut(entity);
    if (entity.IsSleeping()) RemoveStaticObject(entity);
    RemoveWakeUp(entity);
    entity.OnRemovedFromWorld();
    if (landscape_ != nullptr) landscape_->RemoveObject(entity);
    RemoveOutVehicle(entity);
    return true;
  }
  if (entity.HierState() >= Entity::kAttached) {
    if (entity.IsSleeping()) RemoveStaticObject(entity);
    RemoveWakeUp(entity);
    MoveOut(entity);
    // Out of every list, a switch-off takes effect at once.
    if (entity.DisablePending()) entity.CompleteDisable();
    return true;
  }
  if (entity.DisablePending() && entity.List() != nullptr) {
    // The sleeping flag stays clear on this path, unlike in the sleep branch below; re-enabling
    // looks for exactly that state.
    entity.SetList(nullptr);
    AddStaticObject(entity);
    entity.CompleteDisable();
    return true;
  }
  if (entity.IsQueuedToSleep() && entity.List() != nullptr) {
    // The list link must be cleared here: ProcessWakeUps relists only an entity whose link is
    // null, so one left set would keep the sleeper from ever rejoining a list.
    entity.SetList(nullptr);
    AddStaticObject(entity);
    entity.SetQueuedToSleep(false);
    entity.SetSleeping(true);
    MarkDirty(entity);
    entityNotices_.NotifyFlag(entity, true);
    return true;
  }
  return false;
}

void World::MoveOut(Entity& entity) {
  // Without a list there is nothing to leave, so a second call neither tells the economy again nor
  // runs the hooks again.
  if (entity.List() == nullptr) return;
  TheWorldEconomy().EntityMovedOut(entity);
  entity.SetList(nullptr);
  FileOut(entity);
}

// The part of moving out shared by listed entities and by switched-off ones that no list holds.
// The economy notice and the list link are therefore left to the callers. The out list takes its
// reference before the Landscape lets the entity go.
void World::FileOut(Entity& entity) {
  entity.MarkCarried();
  entity.OnMovedOut();
  AddOutVehicle(entity);
  entity.OnRemovedFromWorld();
  if (landscape_ != nullptr) landscape_->RemoveObject(entity);
}

void World::ProcessWakeUps() {
  if (_wakeyVehicles.empty()) return;
  std::vector<Ref<Entity>> waking;
  // The queue is emptied before the walk, so a wake-up requested by a hook during it lands in the
  // fresh queue and waits for the next call instead of changing the vector being walked.
  waking.swap(_wakeyVehicles);
  for (const Ref<Entity>& entity : waking) {
    // An entity a list holds already (it woke twice) is not listed again.
    if (entity->List() == nullptr) {
      if (entity->IsEntityAI()) {
        // An AI entity gets its PreSimulate before it rejoins a list; the others go straight into
        // the visible near list of _vehicles. Either way the timed redistribution can move the
        // entity to a more fitting list later.
        entity->PreSimulate();
        _slowVehicles[EntitiesDistributed::kVisibleNear].AddEntity(*entity);
        _sleepingItems.Remove(*entity);
      } else {
        _vehicles[EntitiesDistributed::kVisibleNear].AddEntity(*entity);
        _sleepingVehicles.Remove(*entity);
      }
      MarkDirty(*entity);
    }
    // Reached by an entity that was already listed too, so a second queue entry still leaves it
    // with both flags clear and listed only once.
    entity->SetWaking(false);
    entity->SetSleeping(false);
    _sleepingVehicles.Remove(*entity);
    MarkDirty(*entity);
    entityNotices_.NotifyFlag(*entity, false);
  }
}

// Clean-ups walk lists, and a sleeping item is in none, so it is put into the moving-out list,
// whose clean-up then decides through RemoveOrMoveOut. It joins that list before it leaves the
// sleeping set, so one of the two containers has it throughout.
void World::MoveSleepingItemOut(Entity& entity) {
  _sleepingItemsMovingOut.AddEntity(entity);
  RemoveStaticObject(entity);
  if (!entity.IsDeleted()) _sleepingItemsMovingOut.QueueMoveOutOrDelete(entity);
}

// --- switched simulation ---------------------------------------------------------------------

void World::QueueDisabled(Entity& entity) {
  // The linear search keeps one entry per entity, so ProcessSimulationSwitches handles a repeated
  // request once.
  if (std::find(disabledQueue_.begin(), disabledQueue_.end(), &entity) == disabledQueue_.end()) {
    disabledQueue_.emplace_back(&entity);
  }
}

void World::QueueReenable(Entity& entity) {
  if (std::find(reenableQueue_.begin(), reenableQueue_.end(), &entity) == reenableQueue_.end()) {
    reenableQueue_.emplace_back(&entity);
  }
}

// Picks the list a re-enabled entity goes back to. The last list is only compared by address,
// never read through, so null or a list not tested here simply falls to the visible near default.
// An entity last held by _animals[2] returns to _animals[2].
EntityList* World::ReturnList(const Entity& entity) {
  EntityList* const last = entity.LastList();
  if (last == &_fastVehicles || last == &_verySlowVehicles) return last;
  for (EntitiesDistributed* container : {&_vehicles, &_animals, &_slowVehicles}) {
    for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
      if (last == &(*container)[precision]) return last;
    }
  }
  return &(entity.IsEntityAI() ? _slowVehicles : _vehicles)[EntitiesDistributed::kVisibleNear];
}

void World::ProcessSimulationSwitches() {
  // Switch-offs are worked through before re-enables. An entity in both queues that was deleted or
  // attached has thus left its sleeping set by the second loop, which then does not relist it.
  if (disabledQueue_.empty() && reenableQueue_.empty()) return;
  std::vector<Ref<Entity>> disabled;
  disabled.swap(disabledQueue_);
  for (const Ref<Entity>& entity : disabled) {
    // Listed again meanwhile: its list's clean-up decides.
    if (entity->List() != nullptr) continue;
    SleepingSet& set = entity->IsEntityAI() ? _sleepingItems : _sleepingVehicles;
    if (entity->IsDeleted()) {
      // Remove reports whether the set held the entity, so the economy is told only about one that
      // was still filed there.
      if (set.Remove(*entity)) TheWorldEconomy().EntityMovedOut(*entity);
      RemoveWakeUp(*entity);
      // One carried out left the world when it was filed out.
      if (entity->ListBookkeeping().outSlot < 0) {
        entity->OnRemovedFromWorld();
        if (landscape_ != nullptr) landscape_->RemoveObject(*entity);
      }
      RemoveOutVehicle(*entity);
    } else if (entity->HierState() >= Entity::kAttached && entity->ListBookkeeping().outSlot < 0) {
      // Attached while switched off: no list holds it, so no clean-up would notice, and it is
      // filed out here instead.
      if (set.Remove(*entity)) TheWorldEconomy().EntityMovedOut(*entity);
      FileOut(*entity);
    }
  }
  std::vector<Ref<Entity>> reenabled;
  reenabled.swap(reenableQueue_);
  for (const Ref<Entity>& entity : reenabled) {
    SleepingSet& set = entity->IsEntityAI() ? _sleepingItems : _sleepingVehicles;
    // Only a switched-off entity sits in a sleeping set without sleeping.
    if (!entity->IsSleeping() && set.Contains(*entity)) {
      set.Remove(*entity);
      if (!entity->IsDeleted()) {
        entity->PreSimulate();
        ReturnList(*entity)->AddEntity(*entity);
      }
      MarkDirty(*entity);
    }
    // Runs for every queued entity, not only for those that rejoined a list.
    entity->CompleteEnable();
  }
}

// --- redistribution ----------------------------------------------------------------------------

void World::GetObserverPositions(std::vector<Vector3>& positions) {
  // The result can stay empty, on a server without player persons or without a player person here,
  // so GetPrecision must cope with a count of 0.
  positions.clear();
  WorldNetwork& network = TheWorldNetwork();
  if (network.HasServer()) {
    std::vector<NetworkObject*> persons;
    network.CollectPlayerPersons(persons);
    for (NetworkObject* person : persons) positions.push_back(person->GetNetworkPosition());
    return;
  }
  // Without a server the camera decides; the camera entity and the scene
  // camera come with the camera layer.
  if (playerPerson_ != nullptr) positions.push_back(playerPerson_->GetVisualState().Position());
}

void World::RedistributeList(EntitiesDistributed& container, int precision, const std::vector<Vector3>& observers) {
  const Vector3* const points = observers.data();
  const int count = static_cast<int>(observers.size());
  // The answer is used as a list number, so it is clamped for overriding classes: -1 becomes 0,
  // and anything too high becomes the last list.
  container[precision].Redistribute([points, count](Entity& entity) {
    return std::clamp(entity.GetPrecision(points, count), 0, EntitiesDistributed::kLists - 1);
  });
}

void World::RedistributeTimed() {
  EntitiesDistributed* const containers[] = {&_vehicles, &_animals, &_slowVehicles};
  std::vector<Vector3> observers;
  const auto pass = [&](Time& last, float period, int first) {
    // The comparison is strict: with a period of 1.5 s and a last pass at 10.0 s, the next one
    // runs at the first call after 11.5 s, not at 11.5 s itself.
    if (!(last.AddSeconds(period) < GlobalGameTime)) return;
    for (EntitiesDistributed* container : containers) {
      // Cleaning first takes out entities with pending requests, so they are not sorted into
      // another list just before they leave.
      CleanUpDistributed(*container);
      last = GlobalGameTime;
      GetObserverPositions(observers);
      RedistributeList(*container, first, observers);
      RedistributeList(*container, first + 1, observers);
    }
  };
  pass(lastInvisibleRedistribution_, kInvisibleRedistributionPeriod, EntitiesDistributed::kInvisibleNear);
  pass(lastVisibleRedistribution_, kVisibleRedistributionPeriod, EntitiesDistributed::kVisibleNear);
}

// --- search ------------------------------------------------------------------------------------

Entity* World::SearchById(int64_t objectId) const {
  // A linear walk in which the first match wins, so the order of the containers below decides
  // between entities that share an id. Neither the sleeping sets nor _sleepingItemsMovingOut are
  // searched.
  const auto inList = [objectId](const EntityList& list) -> Entity* {
    for (const Ref<Entity>& entity : list) {
      if (entity->GetObjectIdValue() == objectId) return entity.Get();
    }
    return nullptr;
  };
  for (const EntitiesDistributed* container : {&_vehicles, &_animals, &_slowVehicles}) {
    for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
      if (Entity* const found = inList((*container)[precision])) return found;
    }
  }
  if (Entity* const found = inList(_verySlowVehicles)) return found;
  if (Entity* const found = inList(_fastVehicles)) return found;
  for (const Ref<Entity>& entity : _outVehicles) {
    if (entity != nullptr && entity->GetObjectIdValue() == objectId) return entity.Get();
  }
  return nullptr;
}

Entity* World::FindListedEntity(int64_t objectId) const {
  if (objectId <= 0) return nullptr;
  bool several = false;
  Entity* const found = idIndex_.FindSole(objectId, several);
  // Several holders, or an id the index does not know (one given after its
  // entity joined): the search in order decides.
  return found != nullptr ? found : SearchById(objectId);
}

ObjectLink World::FindObjectById(int64_t objectId) {
  // The sign selects the path: 0 gives an empty link, a negative id is wrapped without any lookup,
  // and a positive one must be found among the entities. A miss is reported and gives an empty
  // link as well.
  if (objectId == 0) return ObjectLink();
  if (objectId < 0) return ObjectLink(objectId);
  Entity* const found = FindListedEntity(objectId);
  if (found == nullptr) {
    ErrF("Id %" PRId64 " not found", objectId);
    return ObjectLink();
  }
  EntityListBookkeeping& bookkeeping = found->ListBookkeeping();
  // The tracker is fetched once and kept, but only while a container covered by the id search
  // holds the entity.
  if (bookkeeping.searchedIn > 0 && bookkeeping.searchTracker == nullptr) bookkeeping.searchTracker = found->GetTracker();
  return ObjectLink(found);
}

// --- walks -------------------------------------------------------------------------------------

void World::ForEachEntity(uint32_t containers, EntityVisitor visit, void* context) const {
  // The walks run over the live containers, so a visitor must not add or remove entities in the
  // one being visited. An entity held by two selected containers is visited twice.
  const auto list = [&](const EntityList& entities) {
    for (const Ref<Entity>& entity : entities) visit(context, *entity);
  };
  const auto distributed = [&](const EntitiesDistributed& container) {
    for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) list(container[precision]);
  };
  if ((containers & kVehicles) != 0) distributed(_vehicles);
  if ((containers & kAnimals) != 0) distributed(_animals);
  if ((containers & kSlowVehicles) != 0) distributed(_slowVehicles);
  if ((containers & kVerySlowVehicles) != 0) list(_verySlowVehicles);
  if ((containers & kFastVehicles) != 0) list(_fastVehicles);
  if ((containers & kSleepingItemsMovingOut) != 0) list(_sleepingItemsMovingOut);
  if ((containers & kOutVehicles) != 0) {
    for (const Ref<Entity>& entity : _outVehicles) {
      if (entity != nullptr) visit(context, *entity);
    }
  }
  if ((containers & kSleepingVehicles) != 0) _sleepingVehicles.ForEach([&](Entity& e) { visit(context, e); });
  if ((containers & kSleepingItems) != 0) _sleepingItems.ForEach([&](Entity& e) { visit(context, e); });
}

void World::ListContent() const {
  LstF("World::ListContent()");
  LstF("  _fastVehicles: %d", _fastVehicles.Size());
  LstF("  _vehicles: %d", _vehicles.Size());
  LstF("  _animals: %d", _animals.Size());
  LstF("  _slowVehicles: %d", _slowVehicles.Size());
  LstF("  _sleepingVehicles: %d", _sleepingVehicles.Size());
  LstF("  _wakeyVehicles: %d", static_cast<int>(_wakeyVehicles.size()));
  LstF("  _verySlowVehicles: %d", _verySlowVehicles.Size());
  LstF("  _sleepingItems: %d", _sleepingItems.Size());
  LstF("  _sleepingItemsMovingOut: %d", _sleepingItemsMovingOut.Size());
  LstF("  _outVehicles: %d", OutVehicleCount());
}

// --- reset -------------------------------------------------------------------------------------

void World::ClearEntityLists() {
  // Cleaned first, as between frames, so that pending deletions run their
  // hooks.
  for (EntitiesDistributed* container : {&_vehicles, &_animals, &_slowVehicles}) CleanUpDistributed(*container);
  CleanUpList(_fastVehicles);
  CleanUpList(_verySlowVehicles, &verySlowIndex_);
  CleanUpList(_sleepingItemsMovingOut);
  std::vector<Ref<Entity>> sources;
  // Swapped out first, so the member is already empty while the Landscape drops the sources, and
  // the local references keep them alive until then.
  sources.swap(particleSources_);
  for (const Ref<Entity>& source : sources) {
    if (landscape_ != nullptr) landscape_->RemoveObject(*source);
  }
  sources.clear();
  // Every container the id index covers is cleared here: its entities are
  // unfiled on this walk and the index dropped whole before any is
  // released.
  // The entities are cold by now (a reset mostly comes long after they
  // were last stepped): the lines the walk touches are asked for ahead.
  constexpr int kFetchAhead = 8;
  const auto unfile = [](const EntityList& list, bool reset) {
    for (int i = 0; i < list.Size(); ++i) {
      // The bound stops the look-ahead at the list's end: with ten entities, only the steps for 0
      // and 1 ask ahead, for 8 and 9.
      if (i + kFetchAhead < list.Size()) EntityList::PrefetchListedState(*list[i + kFetchAhead]);
      Entity& entity = *list[i];
      if (reset) entity.OnWorldReset();
      EntityIdIndex::Unfile(entity);
    }
  };
  for (EntitiesDistributed* container : {&_vehicles, &_animals, &_slowVehicles}) {
    for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) unfile((*container)[precision], true);
  }
  unfile(_verySlowVehicles, true);
  unfile(_fastVehicles, false);
  for (const Ref<Entity>& entity : _outVehicles) {
    if (entity != nullptr) EntityIdIndex::Unfile(*entity);
  }
  idIndex_.Drop();
  _vehicles.Clear();
  _animals.Clear();
  _slowVehicles.Clear();
  _fastVehicles.Clear();
  _verySlowVehicles.Clear();
  _sleepingItemsMovingOut.Clear();
  cloudlets_.clear();
  effects_.clear();
  disabledQueue_.clear();
  reenableQueue_.clear();
  for (const Ref<Entity>& entity : _wakeyVehicles) entity->SetWaking(false);
  _wakeyVehicles.clear();
  std::vector<Ref<Entity>> out;
  out.swap(_outVehicles);
  // The slots are reset because an entity may outlive this list through another reference; with an
  // old slot number, AddOutVehicle would take it as already filed and return.
  for (const Ref<Entity>& entity : out) {
    if (entity != nullptr) entity->ListBookkeeping().outSlot = -1;
  }
  outHoles_ = 0;
  // The flags are cleared while the sets can still be walked, so an entity that survives elsewhere
  // does not claim to sleep in a set that no longer holds it.
  _sleepingVehicles.ForEach([](Entity& entity) { entity.SetSleeping(false); });
  _sleepingItems.ForEach([](Entity& entity) { entity.SetSleeping(false); });
  _sleepingVehicles.Clear();
  _sleepingItems.Clear();
  verySlowIndex_ = 0;
}
