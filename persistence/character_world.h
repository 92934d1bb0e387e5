#pragma once
// What the character storage asks of the world about a person: its stored
// record (alive and dead) and the creation of a loaded character. The world
// installs its own; until then the stand-in writes no records, makes every
// loaded character as nothing (the mission makes new ones) and says once in
// the report log that nothing is behind it.

#include <cstdint>
#include <span>
#include <string>

#include "core/value_pack.h"
#include "network/messages/network_id.h"
#include "network/server/storage_backend.h"

class Entity;

class ICharacterWorld {
 public:
  virtual ~ICharacterWorld() = default;
  // The network id and the player's uid of a person; false for an entity
  // that is no player's character.
  virtual bool Identify(const Entity& person, NetworkId& id, std::string& uid) = 0;
  // The alive payload as the character writes it: the queue time (int32),
  // position, direction and up as packed vectors, the type name (int32
  // length and bytes), then the rest of its record (its identity, its own
  // store data and its items). False when there is no such character.
  virtual bool WriteAlive(const NetworkId& person, int32_t queueTime, ValuePackWriter& out) = 0;
  // The dead payload: the identity record's first two int32 fields, then
  // the position as three float32.
  virtual bool WriteDead(const NetworkId& person, ValuePackWriter& out) = 0;
  // Creates the character of a loaded answer, its own state read from
  // `state`. The type name is outside input: only a survivor's class may be
  // made. 0 with the entity's id; 3 with the report line saying why not.
  virtual int32_t CreateCharacter(const CharacterAnswer& answer, std::span<const uint8_t> state,
                                  int32_t player, NetworkId& character,
                                  std::string& failureLine) = 0;
};

ICharacterWorld& TheCharacterWorld();
// Null installs the stand-in again; returns the previous.
ICharacterWorld* InstallCharacterWorld(ICharacterWorld* world);
