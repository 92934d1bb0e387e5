/*
 * Keeps one entry per player id, pairing a camera object with a link to the player's entity, and
 * tells the registered callbacks when a link is set or an entry comes or goes. Each change to the
 * list is finished before the callbacks run, so what they ask of it is already the new state. The
 * World collects its players' persons from the same links.
 */
#include "world/camera_objects.h"

#include <algorithm>

#include "entities/entity.h"
#include "world/world.h"

void PlayerEntityCallbacks::Add(Callback callback, void* user) { callbacks_.push_back({callback, user}); }

// Callback and user together identify an entry; only the first match goes, so a pair added twice
// has to be removed twice.
void PlayerEntityCallbacks::Remove(Callback callback, void* user) {
  for (size_t i = 0; i < callbacks_.size(); ++i) {
    if (callbacks_[i].callback != callback || callbacks_[i].user != user) continue;
    callbacks_.erase(callbacks_.begin() + static_cast<std::ptrdiff_t>(i));
    // The running loop goes down from its index: one removed below it
    // moves the running one a place down; the next it reaches is then
    // still the one after it.
    if (loopIndex_ > static_cast<int32_t>(i)) --loopIndex_;
    return;
  }
}

void PlayerEntityCallbacks::Notify(Entity* newEntity, Entity* oldEntity) {
  // Saved because a callback may cause another notification, which runs this loop again on the
  // same index; restoring it lets the outer loop go on where it was.
  const int32_t outer = loopIndex_;
  // Going down, an entry that removes itself shifts only entries already told. With three entries,
  // 2 removing itself leaves 0 and 1, and the step down reaches 1 next. One added meanwhile lands
  // above the index and is not told this time.
  for (loopIndex_ = static_cast<int32_t>(callbacks_.size()) - 1; loopIndex_ >= 0; --loopIndex_) {
    // Copied, since the callback may add or remove entries and so move the vector's storage.
    const Entry entry = callbacks_[static_cast<size_t>(loopIndex_)];
    entry.callback(entry.user, newEntity, oldEntity);
  }
  loopIndex_ = outer;
}

Entity* CameraObjectList::Linked(const ObjectLink& link) { return dynamic_cast<Entity*>(link.Get()); }

std::vector<CameraObjectList::Entry>::iterator CameraObjectList::FindEntry(int32_t playerId) {
  return std::find_if(entries_.begin(), entries_.end(),
                      [playerId](const Entry& entry) { return entry.object->dpnid == playerId; });
}

void CameraObjectList::SetPlayerCameraObject(int32_t playerId, Entity* entity) {
  const auto found = FindEntry(playerId);
  if (found != entries_.end()) {
    // Read before the link is overwritten, as the callbacks are given both entities. They are told
    // even when the two are the same.
    Entity* const old = Linked(found->entity);
    found->entity = ObjectLink(entity);
    callbacks_.Notify(entity, old);
    return;
  }
  Ref<ClientCameraPositionObject> object(new ClientCameraPositionObject(nullptr, nullptr));
  object->dpnid = playerId;
  entries_.push_back({object, ObjectLink(entity)});
  callbacks_.Notify(entity, nullptr);
}

void CameraObjectList::AddCameraObject(ClientCameraPositionObject& object) {
  const auto found = FindEntry(object.dpnid);
  if (found != entries_.end()) {
    found->object = Ref<ClientCameraPositionObject>(&object);
    return;
  }
  entries_.push_back({Ref<ClientCameraPositionObject>(&object), ObjectLink()});
  // A new object has no entity yet, so callbacks must cope with null for both entities.
  callbacks_.Notify(nullptr, nullptr);
}

void CameraObjectList::RemoveCameraObject(ClientCameraPositionObject& object) {
  // Searched by identity, not by player id: an object that was replaced in its entry must not take
  // its successor's entry with it.
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [&object](const Entry& entry) { return entry.object.Get() == &object; });
  if (found == entries_.end()) return;
  // The entry goes before the callbacks run: they may ask the list again.
  Entity* const old = Linked(found->entity);
  const Ref<ClientCameraPositionObject> keep = found->object;
  entries_.erase(found);
  callbacks_.Notify(nullptr, old);
}

bool CameraObjectList::GetPlayerCameraPosition(Vector3& position, Vector3& velocity, int32_t playerId) const {
  for (const Entry& entry : entries_) {
    if (entry.object->dpnid != playerId) continue;
    const Vector3& at = entry.object->position;
    // All three at -FLT_MAX mark a position not yet set. That value is finite, so the check below
    // would let it through.
    if (at.x == -FLT_MAX && at.y == -FLT_MAX && at.z == -FLT_MAX) continue;
    // A client's update can carry any float: no such position is a place.
    if (!at.IsFinite()) continue;
    position = at;
    velocity = Vector3(0.0f, 0.0f, 0.0f);
    return true;
  }
  return false;
}

void CameraObjectList::RemoveCameraObjectOfPlayer(int32_t playerId) {
  const auto found = FindEntry(playerId);
  if (found == entries_.end()) return;
  Entity* const old = Linked(found->entity);
  // Holds the object until the callbacks have returned, although its entry is already erased.
  const Ref<ClientCameraPositionObject> keep = found->object;
  entries_.erase(found);
  callbacks_.Notify(nullptr, old);
}

ClientCameraPositionObject* CameraObjectList::Find(int32_t playerId) const {
  for (const Entry& entry : entries_) {
    if (entry.object->dpnid == playerId) return entry.object.Get();
  }
  return nullptr;
}

Entity* CameraObjectList::EntityOf(int32_t playerId) const {
  for (const Entry& entry : entries_) {
    if (entry.object->dpnid == playerId) return Linked(entry.entity);
  }
  return nullptr;
}

std::vector<Entity*> CameraObjectList::Entities() const {
  std::vector<Entity*> entities;
  entities.reserve(entries_.size());
  for (const Entry& entry : entries_) entities.push_back(Linked(entry.entity));
  return entities;
}

void World::GetPlayerPersons(std::vector<Ref<Entity>>& persons) const {
  persons.clear();
  for (Entity* const person : cameraObjects_->Entities()) {
    // A link can be null, for an object whose player has no entity yet or whose entity is gone.
    if (person != nullptr && !person->IsDestroyed()) persons.emplace_back(person);
  }
  if (playerOn_ != nullptr) persons.emplace_back(playerOn_);
}
