#pragma once
// Where spawnForClient and spawnForPlayer hand code to a client: the
// process's network server. Tests install a recorder.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bindings/commands/values/game_value_links.h"
#include "exprscript/game_value.h"

class NetworkManager;

class ClientScriptSender {
 public:
  virtual ~ClientScriptSender() = default;
  // Whether this process runs a network server (else the game is local).
  virtual bool HasServer();
  // The client id of the player that owns the object; 0 for an object the
  // server does not know, 1 for an owner without an identity.
  virtual int32_t ObjectOwner(const ScriptNetworkId& object);
  // Sends the code with the argument's bytes to the client's player; -1
  // when nothing was sent (no player has the client id).
  virtual int32_t Send(int32_t client, const std::string& code, std::span<const uint8_t> argument);
};

// Scripts name a player by its client id, the identity's player number
// (the "_id" of the player events), never by its session id: session ids
// are drawn up to 2^31, beyond what a script number holds exactly.
// The session id of the connected player with the client id; 0 when no
// player has it (or this process runs no server).
int32_t PlayerOfClientId(int32_t client);
int32_t PlayerOfClientId(int32_t client, NetworkManager& manager);
// The client id of the player with the session id; 1 when it has no
// identity. The server's own player is 2 under both names.
int32_t ClientIdOfPlayer(int32_t player);

// The installed sender; never null.
ClientScriptSender& TheClientScriptSender();
// Installs one (null: the process's network server again) and returns the
// previous one.
ClientScriptSender* InstallClientScriptSender(ClientScriptSender* sender);

// The argument of a script sent to a client in the network's value
// encoding: empty for the empty value and a nil. Values of the game's own
// types that the encoding does not carry travel as nil. False, with a
// report line, when the value is nested or holds more elements than a
// client reads.
bool EncodeClientScriptArgument(const GameValue& argument, std::vector<uint8_t>& bytes);
