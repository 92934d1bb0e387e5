#include "world/entity_lists.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/diagnostics.h"
#include "landscape/landscape.h"

// --- the id index ------------------------------------------------------------------------------

namespace {

size_t SlotOf(int64_t id, size_t mask) {
  // Ids come mostly from one counter. Groups of four consecutive ids share
  // a cache line of the table (searches of ids near one another miss the
  // cache once), and the groups are scattered, so that runs of ids do not
  // pile up into the long probe chains linear probing makes of them.
  const uint64_t bits = static_cast<uint64_t>(id);
  const uint64_t group = ((bits >> 2) * 0x9E3779B97F4A7C15ull) >> 32;
  return static_cast<size_t>((group << 2) | (bits & 3)) & mask;
}

}  // namespace

EntityIdIndex::Slot* EntityIdIndex::Lookup(int64_t id) const {
  if (slots_.empty()) return nullptr;
  const size_t mask = slots_.size() - 1;
  for (size_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.id == id) return const_cast<Slot*>(&slot);
    if (slot.id == kFree) return nullptr;
  }
}

EntityIdIndex::Slot& EntityIdIndex::Place(int64_t id) {
  if ((used_ + removed_ + 1) * 4 > slots_.size() * 3) Grow(used_);
  const size_t mask = slots_.size() - 1;
  for (size_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == kFree || slot.id == kRemoved) {
      if (slot.id == kRemoved) --removed_;
      ++used_;
      slot.id = id;
      return slot;
    }
  }
}

EntityIdIndex::Slot& EntityIdIndex::FindOrPlace(int64_t id, bool& placed) {
  if ((used_ + removed_ + 1) * 4 > slots_.size() * 3) Grow(used_);
  const size_t mask = slots_.size() - 1;
  Slot* reusable = nullptr;
  for (size_t i = SlotOf(id, mask);; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.id == id) {
      placed = false;
      return slot;
    }
    if (slot.id == kRemoved && reusable == nullptr) reusable = &slot;
    if (slot.id == kFree) {
      Slot& taken = reusable != nullptr ? *reusable : slot;
      if (reusable != nullptr) --removed_;
      ++used_;
      taken.id = id;
      taken.entity = nullptr;
      placed = true;
      return taken;
    }
  }
}

void EntityIdIndex::Reserve(size_t more) {
  const size_t entries = used_ + more;
  if ((entries + removed_ + 1) * 4 > slots_.size() * 3) Grow(entries);
}

void EntityIdIndex::PrefetchSlotOf(const Entity& entity) const {
  if (slots_.empty()) return;
  __builtin_prefetch(&slots_[SlotOf(entity.GetObjectIdValue(), slots_.size() - 1)], 1);
}

void EntityIdIndex::Grow(size_t entries) {
  // Twice the entries, so that removals alone do not make it grow.
  size_t size = 64;
  while (size < entries * 4) size *= 2;
  if (used_ == 0) {
    // Nothing to move (a load after a drop): the room already there is
    // used again rather than a new table taken and the old one let go.
    slots_.assign(size, Slot{});
    removed_ = 0;
    return;
  }
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(size, Slot{});
  used_ = 0;
  removed_ = 0;
  for (const Slot& slot : old) {
    if (slot.id != kFree && slot.id != kRemoved) Place(slot.id).entity = slot.entity;
  }
}

void EntityIdIndex::Enter(Entity& entity) {
  if (entity.ListBookkeeping().searchedIn++ > 0) return;
  const int64_t id = entity.GetObjectIdValue();
  entity.ListBookkeeping().indexedId = id;
  if (id <= 0) return;
  bool placed = false;
  Slot& slot = FindOrPlace(id, placed);
  if (placed) {
    slot.entity = &entity;
    return;
  }
  std::vector<Entity*>& holders = shared_[id];
  if (slot.entity != nullptr) holders.push_back(slot.entity);
  holders.push_back(&entity);
  slot.entity = nullptr;
}

void EntityIdIndex::Leave(Entity& entity) {
  if (entity.ListBookkeeping().searchedIn <= 0 || --entity.ListBookkeeping().searchedIn > 0) return;
  entity.ListBookkeeping().searchTracker = nullptr;
  const int64_t id = entity.ListBookkeeping().indexedId;
  if (id <= 0) return;
  Slot* const slot = Lookup(id);
  if (slot == nullptr) return;
  if (slot->entity == &entity) {
    slot->id = kRemoved;
    slot->entity = nullptr;
    --used_;
    ++removed_;
    return;
  }
  const auto shared = shared_.find(id);
  if (shared == shared_.end()) return;
  std::vector<Entity*>& holders = shared->second;
  const auto found = std::find(holders.begin(), holders.end(), &entity);
  if (found != holders.end()) holders.erase(found);
  if (holders.size() == 1) {
    slot->entity = holders.front();
    shared_.erase(shared);
  }
}

Entity* EntityIdIndex::FindSole(int64_t id, bool& several) const {
  several = false;
  if (id <= 0) return nullptr;
  const Slot* const slot = Lookup(id);
  if (slot == nullptr) return nullptr;
  Entity* const entity = slot->entity;
  if (entity == nullptr) {
    several = true;
    return nullptr;
  }
  // An id given after the entity joined is found by the search instead.
  return entity->GetObjectIdValue() == id ? entity : nullptr;
}

void EntityIdIndex::Forget(Entity& entity) {
  entity.ListBookkeeping().searchedIn = 0;
  entity.ListBookkeeping().searchTracker = nullptr;
}

void EntityIdIndex::Drop() {
  // The room is kept for the next load, which files as many again.
  slots_.clear();
  used_ = 0;
  removed_ = 0;
  shared_.clear();
}


// --- releasing ---------------------------------------------------------------------------------

namespace entity_lists {

// How many entities ahead of the one released the next ones are fetched.
constexpr size_t kReleaseFetchAhead = 4;

}  // namespace entity_lists

void PrefetchWholeEntity(const Entity& entity) {
  constexpr uintptr_t kCacheLine = 64;
  // Addresses, not pointers: the first and the last line lie outside the
  // object, where no pointer into it may point.
  const uintptr_t first = reinterpret_cast<uintptr_t>(&entity) - kCacheLine;
  for (uintptr_t at = 0; at < sizeof(Entity) + 2 * kCacheLine; at += kCacheLine) {
    __builtin_prefetch(reinterpret_cast<const void*>(first + at), 1);
  }
}

void ReleaseEntitiesInOrder(std::vector<Ref<Entity>>& entities) {
  using namespace entity_lists;
  // A list's entities were mostly made long before and lie anywhere in
  // memory: released one after the other, each destructor would wait on
  // the lines of its entity in turn. Every entity stays held until its own
  // turn, so the ones fetched ahead are alive.
  const size_t count = entities.size();
  for (size_t i = 0; i < count; ++i) {
    if (i + kReleaseFetchAhead < count && entities[i + kReleaseFetchAhead] != nullptr) {
      PrefetchWholeEntity(*entities[i + kReleaseFetchAhead]);
    }
    entities[i] = nullptr;
  }
  entities.clear();
}

// --- EntityList --------------------------------------------------------------------------------

EntityList::EntityList(EntitiesDistributed* owner, int precision, EntityIdIndex* index)
    : owner_(owner), precision_(precision), index_(index) {}

EntityList::~EntityList() { Clear(); }

void EntityList::Append(Ref<Entity> entity) {
  entity->SetList(this);
  if (index_ != nullptr) index_->Enter(*entity);
  Entity& added = *entity;
  entities_.push_back(std::move(entity));
  if (added.IsDeleted()) {
    QueueMoveOutOrDelete(added);
    return;
  }
  added.OnAddedToList();
}

void EntityList::TakeOver(Ref<Entity>&& entity) {
  entity->SetList(this);
  Entity& added = *entity;
  entities_.push_back(std::move(entity));
  if (added.IsDeleted()) QueueMoveOutOrDelete(added);
}

bool EntityList::Add(Entity& entity, Landscape* grid) {
  if (Contains(entity)) {
    ErrF("Entity listed twice.");
    return false;
  }
  entity.PreSimulate();
  Append(Ref<Entity>(&entity));
  if (grid != nullptr) grid->AddObject(entity, nullptr, nullptr, false);
  return true;
}

void EntityList::AddEntity(Entity& entity) { Append(Ref<Entity>(&entity)); }

void EntityList::QueueMoveOutOrDelete(Entity& entity) {
  if (entity.ListBookkeeping().queued) return;
  entity.ListBookkeeping().queued = true;
  toMoveOutOrDelete_.Add(Ref<Entity>(&entity));
}

void EntityList::Compact(int* keepIndex) {
  // Released after the array is whole again: a release may end an entity
  // whose destructor reaches the lists. The buffer is the list's own, lent
  // out while it is in use.
  std::vector<Ref<Entity>> released;
  released.swap(releaseBuffer_);
  size_t kept = 0;
  const int keepBefore = keepIndex != nullptr ? *keepIndex : 0;
  for (size_t i = 0; i < entities_.size(); ++i) {
    Ref<Entity>& slot = entities_[i];
    if (!slot->ListBookkeeping().takenOut) {
      if (kept != i) entities_[kept] = std::move(slot);
      ++kept;
      continue;
    }
    slot->ListBookkeeping().takenOut = false;
    if (slot->List() == this) slot->SetList(nullptr);
    if (index_ != nullptr) index_->Leave(*slot);
    if (keepIndex != nullptr && static_cast<int>(i) < keepBefore) --*keepIndex;
    released.push_back(std::move(slot));
  }
  entities_.resize(kept);
  released.clear();
  if (releaseBuffer_.capacity() < released.capacity()) releaseBuffer_.swap(released);
}

bool EntityList::ReleaseQueue() {
  const int count = toMoveOutOrDelete_.Size();
  for (int i = 0; i < count; ++i) toMoveOutOrDelete_[i]->ListBookkeeping().queued = false;
  // Each entry leaves its slot before it is released: a release may queue
  // more entities and move the queue.
  for (int i = 0; i < count; ++i) {
    const Ref<Entity> released = std::move(toMoveOutOrDelete_[i]);
  }
  if (toMoveOutOrDelete_.Size() == count) {
    toMoveOutOrDelete_.Clear();
    return true;
  }
  LstF("!!! _toMoveOutOrDelete resized during cleaning");
  toMoveOutOrDelete_.Delete(0, count);
  return false;
}

EntityList::StepHold::~StepHold() {
  if (--list_.stepping_ > 0 || list_.releasedWhileStepping_.empty()) return;
  std::vector<Ref<Entity>> released;
  released.swap(list_.releasedWhileStepping_);
}

void EntityList::Clear() {
  for (Ref<Entity>& entity : entities_) {
    if (entity->List() == this) entity->SetList(nullptr);
    if (index_ != nullptr) index_->Leave(*entity);
  }
  std::vector<Ref<Entity>> released;
  released.swap(entities_);
  if (stepping_ > 0) {
    releasedWhileStepping_.insert(releasedWhileStepping_.end(), std::make_move_iterator(released.begin()),
                                  std::make_move_iterator(released.end()));
    released.clear();
  }
  for (int i = 0; i < toMoveOutOrDelete_.Size(); ++i) toMoveOutOrDelete_[i]->ListBookkeeping().queued = false;
  toMoveOutOrDelete_.Clear();
  ReleaseEntitiesInOrder(released);
}

// --- EntitiesDistributed -----------------------------------------------------------------------

EntitiesDistributed::EntitiesDistributed(EntityIdIndex* index) {
  for (int precision = 0; precision < kLists; ++precision) {
    lists_.push_back(std::make_unique<EntityList>(this, precision, index));
  }
}

int EntitiesDistributed::Size() const {
  int size = 0;
  for (const auto& list : lists_) size += list->Size();
  return size;
}

bool EntitiesDistributed::AddToList(int precision, Entity& entity) {
  if (precision < 0 || precision >= kLists) {
    ErrF("Bad precision");
    return false;
  }
  (*this)[precision].AddEntity(entity);
  return true;
}

void EntitiesDistributed::Clear() {
  // Every link is cleared before any entity is released.
  for (auto& list : lists_) {
    for (const Ref<Entity>& entity : *list) {
      if (entity->List() == list.get()) entity->SetList(nullptr);
    }
  }
  for (auto& list : lists_) list->Clear();
}

// --- SleepingSet -------------------------------------------------------------------------------

bool SleepingSet::Insert(Entity& entity) {
  return set_.emplace(&entity, Ref<Entity>(&entity)).second;
}

bool SleepingSet::Remove(Entity& entity) {
  const auto found = set_.find(&entity);
  if (found == set_.end()) return false;
  const Ref<Entity> keep = std::move(found->second);
  set_.erase(found);
  return true;
}
