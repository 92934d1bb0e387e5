#pragma once
// What entities tell the network layer beyond their dirty marks: that an
// entity is gone, that an entity's information moves under its hierarchy
// root, the state an entity sends after replayed input steps, and the
// player-controlled entity's per-step client messages. The network layer
// installs its answer; the stand-in sends nothing and says so once in the
// report log.

#include <cstdint>

#include "network/messages/network_id.h"

class Entity;

class EntityNetwork {
 public:
  virtual ~EntityNetwork() = default;
  virtual void ObjectDeleted(const NetworkId& id) = 0;
  virtual void UpdateObjectInfo(const NetworkId& root) = 0;
  // The entity's position update (class 4) to the player at once.
  virtual void SendStepState(Entity& entity, int32_t player) = 0;
  // The client's player-state message for the step, then the end of the
  // step's input handling.
  virtual void SendPlayerStepState(Entity& entity, int32_t step) = 0;
  virtual void FinishPlayerStep(Entity& entity) = 0;
  // The entity's state sent at once rather than with the next round of
  // dirty objects; nothing where no network carries it.
  virtual void SendObjectStateNow(Entity& entity) {}
  // A new entity made directly inside an inventory becomes a network
  // object with its creation message, which names its place; nothing where
  // no network carries it.
  virtual void AnnounceCreatedInInventory(Entity& entity) {}
  // A new entity an inventory action left on the ground, filed in the
  // World's slow lists, becomes a network object the same way; nothing
  // where no network carries it.
  virtual void AnnounceCreatedOnGround(Entity& entity) {}
  // Whether this process's client plays the game (received damage raises
  // its events, received positions are smoothed); not without a client.
  virtual bool IsClientInGame() const { return false; }
};

EntityNetwork& CurrentEntityNetwork();
void InstallEntityNetwork(EntityNetwork* network);
