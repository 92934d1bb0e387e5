#pragma once
// The stored records of player characters: the alive record is the one the
// character writes of itself (its header and the rest of its record), the
// dead record its network id and position. The persons come from the
// network manager's objects. A loaded character's body is made from its
// stored type, reads the rest of its record and is placed as stored.

#include <functional>

#include "persistence/character_world.h"
#include "persistence/loaded_character_bodies.h"

class WorldCharacterRecords final : public ICharacterWorld {
 public:
  using PersonLookup = std::function<const Entity*(const NetworkId&)>;
  using UidLookup = std::function<bool(const NetworkId&, std::string&)>;
  // Null lookups: the network manager's objects; no uids. Null bodies: the
  // running World's.
  explicit WorldCharacterRecords(PersonLookup persons = {}, UidLookup uids = {},
                                 ILoadedCharacterBodies* bodies = nullptr);

  bool Identify(const Entity& person, NetworkId& id, std::string& uid) override;
  bool WriteAlive(const NetworkId& person, int32_t queueTime, ValuePackWriter& out) override;
  bool WriteDead(const NetworkId& person, ValuePackWriter& out) override;
  int32_t CreateCharacter(const CharacterAnswer& answer, std::span<const uint8_t> state,
                          int32_t player, NetworkId& character, std::string& failureLine) override;

 private:
  const Entity* Find(const NetworkId& person) const;

  PersonLookup persons_;
  UidLookup uids_;
  ILoadedCharacterBodies* const bodies_;
};
