#include "world/entity_lists.h"

#include <algorithm>
#include <utility>

#include "core/diagnostics.h"
#include "landscape/landscape.h"

// --- the id index ------------------------------------------------------------------------------

void EntityIdIndex::Enter(WorldEntity& entity) {
  if (entity.searchedIn_++ > 0) return;
  entity.indexedId_ = entity.GetObjectIdValue();
  byId_[entity.indexedId_].push_back(&entity);
}

void EntityIdIndex::Leave(WorldEntity& entity) {
  if (entity.searchedIn_ <= 0 || --entity.searchedIn_ > 0) return;
  const auto found = byId_.find(entity.indexedId_);
  if (found == byId_.end()) return;
  std::vector<WorldEntity*>& holders = found->second;
  holders.erase(std::find(holders.begin(), holders.end(), &entity));
  if (holders.empty()) byId_.erase(found);
}

WorldEntity* EntityIdIndex::FindSole(int64_t id, bool& several) const {
  several = false;
  const auto found = byId_.find(id);
  if (found == byId_.end()) return nullptr;
  if (found->second.size() > 1) {
    several = true;
    return nullptr;
  }
  WorldEntity* const entity = found->second.front();
  // An id given after the entity joined is found by the search instead.
  if (entity->GetObjectIdValue() != id) {
    several = true;
    return nullptr;
  }
  return entity;
}

void EntityIdIndex::Clear() {
  for (auto& [id, holders] : byId_) {
    for (WorldEntity* entity : holders) entity->searchedIn_ = 0;
  }
  byId_.clear();
}

// --- EntityList --------------------------------------------------------------------------------

EntityList::EntityList(EntitiesDistributed* owner, int precision, EntityIdIndex* index)
    : owner_(owner), precision_(precision), index_(index) {}

EntityList::~EntityList() { Clear(); }

void EntityList::Append(Ref<WorldEntity> entity) {
  entity->list_ = this;
  if (index_ != nullptr) index_->Enter(*entity);
  WorldEntity& added = *entity;
  entities_.push_back(std::move(entity));
  if (added.IsDeleted()) QueueMoveOutOrDelete(added);
}

void EntityList::TakeOver(Ref<WorldEntity>&& entity) {
  entity->list_ = this;
  WorldEntity& added = *entity;
  entities_.push_back(std::move(entity));
  if (added.IsDeleted()) QueueMoveOutOrDelete(added);
}

bool EntityList::Add(WorldEntity& entity, Landscape* grid) {
  if (Contains(entity)) {
    ErrF("Entity listed twice.");
    return false;
  }
  entity.PreSimulate();
  Append(Ref<WorldEntity>(&entity));
  if (grid != nullptr) grid->AddObject(entity, nullptr, nullptr, false);
  return true;
}

void EntityList::AddEntity(WorldEntity& entity) { Append(Ref<WorldEntity>(&entity)); }

void EntityList::QueueMoveOutOrDelete(WorldEntity& entity) {
  if (entity.queued_) return;
  entity.queued_ = true;
  toMoveOutOrDelete_.Add(Ref<WorldEntity>(&entity));
}

void EntityList::Compact(int* keepIndex) {
  // Released after the array is whole again: a release may end an entity
  // whose destructor reaches the lists.
  std::vector<Ref<WorldEntity>> released;
  size_t kept = 0;
  const int keepBefore = keepIndex != nullptr ? *keepIndex : 0;
  for (size_t i = 0; i < entities_.size(); ++i) {
    Ref<WorldEntity>& slot = entities_[i];
    if (!slot->takenOut_) {
      if (kept != i) entities_[kept] = std::move(slot);
      ++kept;
      continue;
    }
    slot->takenOut_ = false;
    if (slot->list_ == this) slot->list_ = nullptr;
    if (index_ != nullptr) index_->Leave(*slot);
    if (keepIndex != nullptr && static_cast<int>(i) < keepBefore) --*keepIndex;
    released.push_back(std::move(slot));
  }
  entities_.resize(kept);
}

bool EntityList::ReleaseQueue() {
  const int count = toMoveOutOrDelete_.Size();
  for (int i = 0; i < count; ++i) toMoveOutOrDelete_[i]->queued_ = false;
  {
    std::vector<Ref<WorldEntity>> released;
    released.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) released.push_back(std::move(toMoveOutOrDelete_[i]));
  }
  if (toMoveOutOrDelete_.Size() == count) {
    toMoveOutOrDelete_.Clear();
    return true;
  }
  LstF("!!! _toMoveOutOrDelete resized during cleaning");
  toMoveOutOrDelete_.Delete(0, count);
  return false;
}

void EntityList::Clear() {
  for (Ref<WorldEntity>& entity : entities_) {
    if (entity->list_ == this) entity->list_ = nullptr;
    if (index_ != nullptr) index_->Leave(*entity);
  }
  std::vector<Ref<WorldEntity>> released;
  released.swap(entities_);
  for (int i = 0; i < toMoveOutOrDelete_.Size(); ++i) toMoveOutOrDelete_[i]->queued_ = false;
  toMoveOutOrDelete_.Clear();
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

bool EntitiesDistributed::AddToList(int precision, WorldEntity& entity) {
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
    for (const Ref<WorldEntity>& entity : *list) {
      if (entity->list_ == list.get()) entity->list_ = nullptr;
    }
  }
  for (auto& list : lists_) list->Clear();
}

// --- SleepingSet -------------------------------------------------------------------------------

bool SleepingSet::Insert(WorldEntity& entity) {
  return set_.emplace(&entity, Ref<WorldEntity>(&entity)).second;
}

bool SleepingSet::Remove(WorldEntity& entity) {
  const auto found = set_.find(&entity);
  if (found == set_.end()) return false;
  const Ref<WorldEntity> keep = std::move(found->second);
  set_.erase(found);
  return true;
}
