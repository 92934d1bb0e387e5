#pragma once
// What entities tell the network manager: a deleted entity's network id
// goes to the server through the process's own client, so that every
// client that holds a copy is told at once instead of when the last
// reference goes; a re-filed entity's hierarchy root joins the server's
// object updates of the frame; a replayed input step's backtracking state
// goes to its player at once. The player step messages of a playing client
// are not carried yet: they say so once in the report log.

#include <atomic>

#include "entities/entity_network.h"

class NetworkManager;

class ManagerEntityNetwork final : public EntityNetwork {
 public:
  explicit ManagerEntityNetwork(NetworkManager& manager) : manager_(manager) {}

  // On a server: the own client's local object of that id is forgotten and
  // its deletion sent; nothing for an id the client does not own, and
  // nothing without a server (a game client's copies are the server's).
  void ObjectDeleted(const NetworkId& id) override;
  // The server's record of the root joins its frame list (nothing without
  // a server or a record).
  void UpdateObjectInfo(const NetworkId& root) override;
  // The entity's backtracking update to the player, outside the queues.
  void SendStepState(Entity& entity, int32_t player) override;
  void SendPlayerStepState(Entity& entity, int32_t step) override;
  void FinishPlayerStep(Entity& entity) override {}
  // Through the process's own client, which sends every update class of an
  // object it owns at once, guaranteed; nothing without a client or for an
  // object it does not own.
  void SendObjectStateNow(Entity& entity) override;
  // Through the process's own client while a server runs in the process;
  // the creation message is filed in no World list.
  void AnnounceCreatedInInventory(Entity& entity) override;
  // The same, filed in the slow vehicles' list.
  void AnnounceCreatedOnGround(Entity& entity) override;
  // A game client in game; the server's own client never plays.
  bool IsClientInGame() const override;

 private:
  void ReportPlayerStepMessages();

  NetworkManager& manager_;
  std::atomic<bool> reported_{false};
};
