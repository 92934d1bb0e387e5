#pragma once
// What the client's dispatcher hands to the game once it has checked a
// server message: the world, entities, inventories, scripts, sounds,
// weather, chat list and the rest. The game carries each out once its part
// exists; until then the stand-ins answer that the part is not present.

#include <cstdint>

#include "network/messages/network_object.h"

class NetworkMessage;

// The part of the game a message is for.
enum class ClientGamePart : uint8_t {
  World,        // effects, decals, explosions, markers, player status, agent tracking
  Entities,     // the operations the server orders on entities and items
  Scripts,      // public variables, spawned scripts, remote calls, synchronised variables
  Sound,        // sounds, chat sounds
  Weather,      // weather and storms
  Chat,         // radio channels, radio words, status lines
  Voice,        // voice addresses, subscriptions, mute list
  Missions,     // mission header, files, queued-player script, player selection
  Persistence,  // character data, status messages
  Signatures,   // accepted keys, signed files, signature and file checks
  CustomFiles,  // players' face and sound files
  Input,        // the local network input: cursor output and backtracking
  Updater,      // the auto-updater client
};
inline constexpr int kClientGamePartCount = 13;

const char* ClientGamePartName(ClientGamePart part);

class IClientGame {
 public:
  virtual ~IClientGame() = default;
  // Carries out the game's reaction to a server message of `type` that
  // the client has accepted; false when that part of the game is not present.
  virtual bool Apply(ClientGamePart part, int32_t type, NetworkMessage& message) = 0;
};

// Makes the object a creation message announces (the creation handler of
// its kind) and reads the message into it.
class IRemoteObjectFactory {
 public:
  virtual ~IRemoteObjectFactory() = default;
  // Null when the kind cannot be made here.
  virtual Ref<NetworkObject> Create(int32_t type, NetworkMessage& message) = 0;
};

// The stand-ins: each part reports once that it is missing and answers false.
IClientGame& NoClientGame();
IRemoteObjectFactory& NoRemoteObjectFactory();
// The factory every client made from now on starts with (a layer above
// installs its own; null: the stand-in again).
void InstallRemoteObjectFactory(IRemoteObjectFactory* factory);
IRemoteObjectFactory& InstalledRemoteObjectFactory();
// The game every client made from now on starts with (a layer above
// installs its own; null: the stand-in again).
void InstallClientGame(IClientGame* game);
IClientGame& InstalledClientGame();
