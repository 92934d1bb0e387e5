#pragma once
// What the server's own client does with the requests the server forwards
// to it (items to move, actions to run, damage to apply): the game carries
// them out once its entities exist. Until then the stand-in refuses each.

#include <cstdint>

class NetworkMessage;

class IRequestExecutor {
 public:
  virtual ~IRequestExecutor() = default;
  // A forwarded request of `type` that `from` sent; false when it was not
  // carried out.
  virtual bool Execute(int32_t from, int32_t type, NetworkMessage& message) = 0;
};

IRequestExecutor& NoRequestExecutor();
