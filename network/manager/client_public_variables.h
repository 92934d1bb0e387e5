#pragma once
// A client's public variables: the ones addressed to a player while their
// object value is not on the network yet wait in a queue to be sent again
// later, and the handlers scripts register run when a variable of their
// name arrives. The scripts answer what a variable holds and send it;
// until they exist the stand-in knows no variable.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/messages/network_id.h"

class IPublicVariableSource {
 public:
  virtual ~IPublicVariableSource() = default;
  // The network id of the object the variable holds; none when it holds
  // no object.
  virtual std::optional<NetworkId> ObjectValue(const std::string& name) = 0;
  // Sends the variable's current value to the player (PublicVariableTo);
  // -1 when nothing went out.
  virtual int32_t Send(const std::string& name, int32_t player) = 0;
};

IPublicVariableSource& NoPublicVariableSource();

class ClientPublicVariables {
 public:
  explicit ClientPublicVariables(IPublicVariableSource& source = NoPublicVariableSource())
      : source_(&source) {}
  void SetSource(IPublicVariableSource* source) {
    source_ = source != nullptr ? source : &NoPublicVariableSource();
  }

  // The variable to a player: queued for later while its object has no
  // network id yet; sent at once from GAME LOADED on.
  int32_t PublicVariableTo(const std::string& name, int32_t player, int32_t clientState);
  // Sends every queued variable, then empties the queue.
  void ResendPublicVariables();
  // The mission start drops what is queued without sending it.
  void ClearPublicVariableQueue() { queue_.clear(); }
  const std::vector<std::pair<std::string, int32_t>>& Queue() const { return queue_; }

  // "addPublicVariableEventHandler": the code runs when the variable
  // arrives from another client; a later registration replaces it.
  void AddPublicVariableEventHandler(const std::string& name, const std::string& code);
  // The handler's code; null without one.
  const std::string* HandlerOf(const std::string& name) const;

 private:
  IPublicVariableSource* source_;
  std::vector<std::pair<std::string, int32_t>> queue_;
  std::map<std::string, std::string> handlers_;
};
