#pragma once
// The persons' players as the network manager knows them: a person played
// by a connected player wears that player's name, face, glasses and voice.

#include "entities/person.h"

class NetworkManager;

class NetworkPersonPlayers final : public IPersonPlayers {
 public:
  explicit NetworkPersonPlayers(NetworkManager& manager) : manager_(manager) {}

  // The identity the process's own client holds for that player id.
  bool FindIdentity(int32_t player, PersonPlayerIdentity& identity) const override;
  // The radio subscriptions are a game client's own; a process without a
  // playing client (the dedicated server) has none to send.
  void ResendSubscriptions(bool) override {}
  bool HasClient() const override;
  bool HasServer() const override;
  int32_t LocalPlayerId() const override;

 private:
  NetworkManager& manager_;
};
