#pragma once
// The stored record of a person while characters have no body of their
// own: its position, direction and up, its type name, an identity record
// of its network id, no store data and no items. The persons come from the
// network manager's objects. A loaded character's body is made from its
// stored type and placed as stored; its store data and items are not read
// back yet.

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
  bool WriteAlive(const NetworkId& person, ValuePackWriter& out) override;
  bool WriteDead(const NetworkId& person, ValuePackWriter& out) override;
  int32_t CreateCharacter(const CharacterAnswer& answer, std::span<const uint8_t> state,
                          int32_t player, NetworkId& character, std::string& failureLine) override;

 private:
  const Entity* Find(const NetworkId& person) const;

  PersonLookup persons_;
  UidLookup uids_;
  ILoadedCharacterBodies* const bodies_;
};
