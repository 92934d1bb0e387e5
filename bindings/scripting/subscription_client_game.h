#pragma once
// The client's part for a character's variable subscription sent by the
// server (207): its code is compiled here, in the mission's namespace, and
// the same variable is subscribed on this process's copy of the character
// (not sent on again). Every other message goes to the next part.

#include <cstdint>
#include <functional>

#include "network/manager/client_game.h"
#include "network/messages/network_id.h"

class Person;

namespace game {

class SubscriptionClientGame final : public IClientGame {
 public:
  // The character a message names; none for an id that names none.
  using PersonFinder = std::function<Person*(const NetworkId&)>;
  // An empty finder asks the network manager's objects.
  explicit SubscriptionClientGame(IClientGame& next, PersonFinder find = {});

  bool Apply(ClientGamePart part, int32_t type, NetworkMessage& message) override;
  // Subscriptions naming no character of this process.
  int32_t Unmatched() const { return unmatched_; }

 private:
  IClientGame& next_;
  PersonFinder find_;
  int32_t unmatched_ = 0;
};

}  // namespace game
