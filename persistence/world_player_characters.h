#pragma once
// A player's character as the network server's status and save read it in
// the running world: whether it is a person with a unit, whether that unit
// is dead, its hit points' damage, and its store through the storage back
// end. Until the human character's classes exist, the sample's player
// character is a scripted survivor (an AI entity of a class derived from
// "SurvivorBase" that keeps its own character record); it counts as a
// person with a living unit until destroyed. The character's script
// variables belong to the script layer: here they read as unset and
// writes are dropped.

#include <functional>

#include "network/server/player_status.h"

class Entity;
class ILoadedCharacterBodies;
class IStorageBackend;

// Whether the entity is a player's character: a person with a brain, or a
// survivor that keeps its own character record.
bool IsPlayerCharacterBody(const Entity& entity, ILoadedCharacterBodies& bodies);

class WorldPlayerCharacters final : public IPlayerCharacters {
 public:
  using EntityLookup = std::function<Entity*(const NetworkId&)>;
  // Null lookup: the network manager's objects; null bodies: the running
  // World's survivor test.
  explicit WorldPlayerCharacters(IStorageBackend& storage, EntityLookup entities = {},
                                 ILoadedCharacterBodies* bodies = nullptr);

  bool IsPerson(const NetworkId& character) override;
  bool HasUnit(const NetworkId& character) override;
  bool IsDead(const NetworkId& character) override;
  float Scalar(const NetworkId& character, const char* name) override;
  bool Bool(const NetworkId& character, const char* name) override;
  void SetBool(const NetworkId& character, const char* name, bool value) override;
  std::vector<std::string> Strings(const NetworkId& character, const char* name) override;
  void SetDamageArray(const NetworkId& character,
                      const std::vector<std::pair<std::string, float>>& damage) override;
  std::array<std::string, 2> TakeLastDamage(const NetworkId& character) override;
  // The classes of "CfgVehicles" >> "ManBase" >> "HitPoints" of the game's
  // configuration, in order.
  std::vector<std::string> HitPointNames() override;
  // The damage of the character's hit point of that name (case ignored); 0
  // for a hit point its type lacks.
  float HitPointDamage(const NetworkId& character, const std::string& hitPoint) override;
  void Store(const std::string& uid, const NetworkId& character, bool dead) override;

 private:
  Entity* Find(const NetworkId& character) const;

  IStorageBackend& storage_;
  EntityLookup entities_;
  ILoadedCharacterBodies* const bodies_;
};
