#pragma once
// The World's list of the players' camera objects, each with a link to the
// player's entity, and the player entity callbacks told whenever the entity
// of a player changes: (user, new entity, old entity), last to first; a
// callback may remove itself while they run.
//
// An object's player id is the id of the channel that created it, never
// a message's own field, so that one client cannot replace another's
// object and take its entity link.

#include <cstdint>
#include <vector>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "network/messages/client_camera_objects.h"
#include "objects/object_link.h"

class Entity;

class PlayerEntityCallbacks {
 public:
  using Callback = void (*)(void* user, Entity* newEntity, Entity* oldEntity);

  void Add(Callback callback, void* user);
  // Removes the pair; the running notification skips nothing it has not
  // yet reached.
  void Remove(Callback callback, void* user);
  void Notify(Entity* newEntity, Entity* oldEntity);
  size_t Size() const { return callbacks_.size(); }

 private:
  struct Entry {
    Callback callback;
    void* user;
  };
  std::vector<Entry> callbacks_;
  // The index of the running callback, -1 outside a notification.
  int32_t loopIndex_ = -1;
};

class CameraObjectList {
 public:
  explicit CameraObjectList(PlayerEntityCallbacks& callbacks) : callbacks_(callbacks) {}

  // A person got a real player id: the player's object follows the new
  // entity, or a new object is made for it.
  void SetPlayerCameraObject(int32_t playerId, Entity* entity);
  // An object made from a received create message. One replacing the
  // player's earlier object takes over its entity link, unannounced.
  void AddCameraObject(ClientCameraPositionObject& object);
  // From the object's destruction.
  void RemoveCameraObject(ClientCameraPositionObject& object);
  // The first set position of the player's objects, with a zero velocity;
  // false (nothing written) without one.
  bool GetPlayerCameraPosition(Vector3& position, Vector3& velocity, int32_t playerId) const;
  // A player disconnected; nothing without an object.
  void RemoveCameraObjectOfPlayer(int32_t playerId);

  ClientCameraPositionObject* Find(int32_t playerId) const;
  Entity* EntityOf(int32_t playerId) const;
  size_t Size() const { return entries_.size(); }
  // The linked entities of the objects, in list order (null links too).
  std::vector<Entity*> Entities() const;

 private:
  struct Entry {
    Ref<ClientCameraPositionObject> object;
    ObjectLink entity;
  };
  std::vector<Entry>::iterator FindEntry(int32_t playerId);
  static Entity* Linked(const ObjectLink& link);

  PlayerEntityCallbacks& callbacks_;
  std::vector<Entry> entries_;
};
