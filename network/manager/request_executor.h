#pragma once
// What the server's own client does with the requests the server forwards
// to it (items to move, actions to run, damage to apply): the game carries
// them out once its entities exist. Until then the stand-in refuses each.

#include <cstdint>

class NetworkComponent;
class NetworkMessage;

class IRequestExecutor {
 public:
  virtual ~IRequestExecutor() = default;
  // A forwarded request of `type` that `from` sent, received by `component`
  // (the objects it names are that component's); false when it was not
  // carried out.
  virtual bool Execute(NetworkComponent* component, int32_t from, int32_t type,
                       NetworkMessage& message) = 0;
};

IRequestExecutor& NoRequestExecutor();
// The executor every client made from now on starts with (a layer above
// installs its own; null: the stand-in again).
void InstallRequestExecutor(IRequestExecutor* executor);
IRequestExecutor& InstalledRequestExecutor();
