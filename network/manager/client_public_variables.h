#pragma once
// A mission variable published to one player: its value is read from the
// mission namespace, written in its travelling form and sent to the server
// for the target. A variable holding an object that is not on the network
// yet is kept and sent again later, once the object has its id. The
// handlers scripts register for a variable's arrival are kept here too.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class IMissionVariables;
class NetworkClient;

class ClientPublicVariables {
 public:
  // Pairs kept for a later send; a script that keeps publishing objects
  // that never reach the network cannot grow the queue past this.
  static constexpr size_t kMaxQueued = 1024;

  ClientPublicVariables(NetworkClient& client, IMissionVariables& variables)
      : client_(client), variables_(&variables) {}

  // Where the variables are read; null means none (the stand-in).
  void SetVariables(IMissionVariables* variables);

  // The client's send answer; -1 when nothing was sent.
  int32_t PublicVariableTo(std::string_view name, int32_t player);
  // Sends every kept pair again, each as PublicVariableTo does (a pair
  // whose object is still not on the network is kept again).
  void ResendPublicVariables();
  // The mission start drops what is kept without sending it.
  void ClearPublicVariableQueue() { queue_.clear(); }
  const std::vector<std::pair<std::string, int32_t>>& Queued() const { return queue_; }

  // "addPublicVariableEventHandler": the code runs when the variable
  // arrives from another client; a later registration replaces it.
  void AddPublicVariableEventHandler(const std::string& name, const std::string& code);
  // The handler's code; null without one.
  const std::string* HandlerOf(const std::string& name) const;

 private:
  void Queue(std::string_view name, int32_t player);

  NetworkClient& client_;
  IMissionVariables* variables_;
  std::vector<std::pair<std::string, int32_t>> queue_;
  std::map<std::string, std::string> handlers_;
};
