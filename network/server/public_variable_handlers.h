#pragma once
// Whether the server's own player handles a public variable of a name: a
// client may address such a variable to the server's player only when a
// handler is there to take it. The client's public-variable table answers
// once it exists; until then the stand-in knows no handler, so nothing a
// client addresses to the server's player gets through.

#include <string_view>

class IPublicVariableHandlers {
 public:
  virtual ~IPublicVariableHandlers() = default;
  virtual bool HasHandler(std::string_view name) = 0;
};

IPublicVariableHandlers& NoPublicVariableHandlers();
