#pragma once
// What entities tell the network manager: a deleted entity's network id
// goes to the server through the process's own client, so that every
// client that holds a copy is told at once instead of when the last
// reference goes. The entity step messages are not carried yet: they say
// so once in the report log.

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
  void UpdateObjectInfo(const NetworkId& root) override;
  void SendStepState(Entity& entity, int32_t player) override;
  void SendPlayerStepState(Entity& entity, int32_t step) override;
  void FinishPlayerStep(Entity& entity) override {}
  // A game client in game; the server's own client never plays.
  bool IsClientInGame() const override;

 private:
  void ReportStepMessages();

  NetworkManager& manager_;
  std::atomic<bool> reported_{false};
};
