#pragma once
// What the player-connection parts call in layers that are not built yet:
// the game scripts' player statements, the world's player records, the
// operations on a player's character and the checks that a received
// texture or sound really opens. Until those layers install their own, the
// stand-ins below give the neutral answer and write one report-log line
// the first time they are used.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "network/messages/network_id.h"

// One variable a player statement runs with: a number, a text or an array
// of such values; the character is passed by its network id (none:
// creator 0).
struct PlayerScriptArray;
using PlayerScriptValue =
    std::variant<double, std::string, NetworkId, std::shared_ptr<const PlayerScriptArray>>;
struct PlayerScriptArray {
  std::vector<PlayerScriptValue> items;
};
struct PlayerScriptVariable {
  std::string name;
  PlayerScriptValue value;
};

class IPlayerScripts {
 public:
  virtual ~IPlayerScripts() = default;
  // Runs the statement set under `statement` ("onPlayerDisconnected", ...)
  // in a fresh variable scope; false when none is set.
  virtual bool Run(std::string_view statement,
                   const std::vector<PlayerScriptVariable>& variables) = 0;
  // Runs the given code at once in a fresh variable scope; false when it
  // could not run.
  virtual bool RunCode(std::string_view code, const std::vector<PlayerScriptVariable>& variables) {
    return false;
  }
  // The mission's objects are gone: the statements it set are dropped too,
  // so the next mission starts without them.
  virtual void Reset() {}
};

class IWorldPlayers {
 public:
  virtual ~IWorldPlayers() = default;
  // A player left: the world drops what it keeps for it.
  virtual void OnPlayerLeft(int32_t player, std::string_view uid) = 0;
};

class ICharacterOps {
 public:
  virtual ~ICharacterOps() = default;
  // Whether the character exists and is alive.
  virtual bool IsAlive(const NetworkId& character) = 0;
  // The character dies where it is, its body left lying.
  virtual void Kill(const NetworkId& character) = 0;
  // The unit leaves its vehicle, is detached, the character dies and its
  // body is hidden.
  virtual void KillAndHide(const NetworkId& character) = 0;
  virtual void MoveOutOfVehicle(const NetworkId& character) = 0;
  virtual void Delete(const NetworkId& character) = 0;
};

class ICustomFileValidator {
 public:
  virtual ~ICustomFileValidator() = default;
  // Whether the file opens as a texture (face files) or as a sound stream
  // (sound files); the stand-ins cannot tell and answer true.
  virtual bool TextureOpens(const std::string& diskPath) = 0;
  virtual bool SoundOpens(const std::string& diskPath) = 0;
};

IPlayerScripts& NoPlayerScripts();
IWorldPlayers& NoWorldPlayers();
ICharacterOps& NoCharacterOps();
ICustomFileValidator& NoCustomFileValidator();

// The services the player-connection parts are made with; null members
// take the stand-ins.
struct PlayerServices {
  IPlayerScripts* scripts = nullptr;
  IWorldPlayers* world = nullptr;
  ICharacterOps* characters = nullptr;
  ICustomFileValidator* fileValidator = nullptr;

  IPlayerScripts& Scripts() const { return scripts ? *scripts : NoPlayerScripts(); }
  IWorldPlayers& World() const { return world ? *world : NoWorldPlayers(); }
  ICharacterOps& Characters() const { return characters ? *characters : NoCharacterOps(); }
  ICustomFileValidator& FileValidator() const {
    return fileValidator ? *fileValidator : NoCustomFileValidator();
  }
};
