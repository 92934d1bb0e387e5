#pragma once
// What the game object's natives ask of the network manager: the role of
// this process and the few messages they send themselves. The default asks
// the process's network manager; tests install their own.

#include <cstdint>
#include <string>

#include "core/math/vector3.h"

class Object;

namespace zrn {
class Instance;
}

namespace game {

// A remote player's cursor as the server keeps it.
struct PlayerCursor {
  Object* object = nullptr;
  int32_t component = -1;
  Vector3 position;
};

enum class NetworkRole : uint8_t {
  kNone,    // a game without network
  kServer,  // the network manager has a server part
  kClient,  // a client part and no server part
};

class NativeNetwork {
 public:
  virtual ~NativeNetwork() = default;
  virtual NetworkRole Role();
  // Whether this process is authoritative: a running server, or no client.
  virtual bool IsServer();
  // The storm pair to every client at once.
  virtual void SendWeatherStorm(float threshold, float timeout);
  // Asks the server to set the phase of the object's animation sources of
  // that name.
  virtual void SendAnimationPhase(const Object& object, const std::string& animation, float phase);
  // The server's cursor state of the player; the position is not kept
  // yet (the zero vector).
  virtual PlayerCursor PlayerCursorOf(int32_t player);
  // The action to the server; actions travel once the user actions do
  // (said once in the report log until then).
  virtual void SendAction(Object* person, zrn::Instance* action);
  // Asks the server to perform the recipe for the owner and the items.
  virtual void SendRecipe(const std::string& recipe, Object* owner, Object* item1, Object* item2);
};

// The installed network (never null); null installs the default again.
// Returns the previous.
NativeNetwork& TheNativeNetwork();
NativeNetwork* InstallNativeNetwork(NativeNetwork* network);

}  // namespace game
