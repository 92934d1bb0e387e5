#pragma once
// What the game object's natives ask of the network manager: the role of
// this process and the few messages they send themselves. The default asks
// the process's network manager; tests install their own.

#include <cstdint>
#include <string>

class Object;

namespace game {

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
  // Asks the server to perform the recipe for the owner and the items.
  virtual void SendRecipe(const std::string& recipe, Object* owner, Object* item1, Object* item2);
};

// The installed network (never null); null installs the default again.
// Returns the previous.
NativeNetwork& TheNativeNetwork();
NativeNetwork* InstallNativeNetwork(NativeNetwork* network);

}  // namespace game
