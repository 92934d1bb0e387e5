/*
 * Answers questions about a player's character by its network id, looking the entity up anew on
 * each call and holding no pointer to it. An id that finds nothing gives false or zero damage.
 * Deaths, hit points and the person test come from the entity and the config, the named values are
 * fixed defaults, and Store hands the id on to the storage back end without looking it up.
 */
#include "persistence/world_player_characters.h"

#include "config/global_config.h"
#include "config/param_entry.h"
#include "core/strings/c_string.h"
#include "entities/character_record.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/person.h"
#include "network/manager/network_manager.h"
#include "network/server/storage_backend.h"
#include "persistence/loaded_character_bodies.h"

bool IsPlayerCharacterBody(const Entity& entity, ILoadedCharacterBodies& bodies) {
  // For a Person the brain alone decides and bodies is not asked. Anything else must both keep a
  // character record and count as a survivor.
  if (const auto* const person = dynamic_cast<const Person*>(&entity)) return person->Brain() != nullptr;
  return dynamic_cast<const ICharacterRecord*>(&entity) != nullptr && bodies.IsSurvivor(entity);
}

WorldPlayerCharacters::WorldPlayerCharacters(IStorageBackend& storage, EntityLookup entities,
                                             ILoadedCharacterBodies* bodies)
    : storage_(storage), entities_(std::move(entities)), bodies_(bodies) {}

// With a lookup installed the network manager is not consulted, even when the lookup finds
// nothing.
Entity* WorldPlayerCharacters::Find(const NetworkId& character) const {
  if (character.IsNull()) return nullptr;
  if (entities_) return entities_(character);
  return dynamic_cast<Entity*>(GetNetworkManager().GetObject(character));
}

bool WorldPlayerCharacters::IsPerson(const NetworkId& character) {
  const Entity* const entity = Find(character);
  return entity != nullptr &&
         IsPlayerCharacterBody(*entity, bodies_ != nullptr ? *bodies_ : TheLoadedCharacterBodies());
}

bool WorldPlayerCharacters::HasUnit(const NetworkId& character) {
  // A person without a brain is no person to the test above.
  return IsPerson(character);
}

bool WorldPlayerCharacters::IsDead(const NetworkId& character) {
  const Entity* const entity = Find(character);
  // A missing entity is not reported as dead; a caller that must tell "gone" from "living" has to
  // ask IsPerson as well.
  if (entity == nullptr) return false;
  // Tested before the cast so that it holds for bodies of every kind. One that is not a Person is
  // dead only by being destroyed, while a Person with a brain can also be dead by its life state.
  if (entity->IsDestroyed()) return true;
  const auto* const person = dynamic_cast<const Person*>(entity);
  return person != nullptr && person->Brain() != nullptr &&
         person->Brain()->lifeState == static_cast<int32_t>(LifeState::Dead);
}

// Named values are not kept here: reads give a fixed neutral value and writes are dropped, so Bool
// still returns false after SetBool with true.
float WorldPlayerCharacters::Scalar(const NetworkId&, const char*) { return 0.0f; }
bool WorldPlayerCharacters::Bool(const NetworkId&, const char*) { return false; }
void WorldPlayerCharacters::SetBool(const NetworkId&, const char*, bool) {}
std::vector<std::string> WorldPlayerCharacters::Strings(const NetworkId&, const char*) { return {}; }
void WorldPlayerCharacters::SetDamageArray(const NetworkId&,
                                           const std::vector<std::pair<std::string, float>>&) {}
// No damage is recorded, so taking it changes nothing and a second call returns the same pair.
std::array<std::string, 2> WorldPlayerCharacters::TakeLastDamage(const NetworkId&) {
  return {kUnknownDamage, kUnknownDamage};
}

std::vector<std::string> WorldPlayerCharacters::HitPointNames() {
  std::vector<std::string> names;
  // Walks CfgVehicles, ManBase, HitPoints. A level that is missing or not a class passes an empty
  // pointer to the next step, so the result is then an empty list and not a failure.
  const ParamEntryPtr vehicles = GlobalConfig().FindEntry("CfgVehicles");
  const ParamEntryPtr man = vehicles && vehicles->IsClass() ? vehicles->FindEntry("ManBase") : ParamEntryPtr();
  const ParamEntryPtr hitPoints = man && man->IsClass() ? man->FindEntry("HitPoints") : ParamEntryPtr();
  if (!hitPoints || !hitPoints->IsClass()) return names;
  for (int i = 0; i < hitPoints->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = hitPoints->GetEntryByIndex(i);
    // Only subclasses are hit points; plain values in the same class are skipped. The names keep
    // the config's order.
    if (entry && entry->IsClass()) names.emplace_back(entry->GetName().CStr());
  }
  return names;
}

float WorldPlayerCharacters::HitPointDamage(const NetworkId& character, const std::string& hitPoint) {
  const auto* const entity = dynamic_cast<const EntityAI*>(Find(character));
  const EntityType* const type = entity != nullptr ? entity->GetEntityType() : nullptr;
  // Covers an unknown id, an entity that is no EntityAI and one without a type.
  if (type == nullptr) return 0.0f;
  const AutoArray<HitPoint>& hitPoints = type->HitPoints();
  // The type's names and the entity's values share an index, and the loop stops at the shorter
  // list: with 5 names and 3 values, a match at index 4 is never reached and gives 0.
  for (int32_t i = 0; i < hitPoints.Size() && i < entity->HitPoints().Size(); ++i) {
    // Case is ignored, so a name from HitPointNames matches however the type spells it. The 0
    // returned for an unknown name looks the same as an undamaged point.
    if (StrICmp(hitPoints[i].Name().CStr(), hitPoint.c_str()) == 0) return entity->GetHitValue(i);
  }
  return 0.0f;
}

// The caller's flag alone picks the record; IsDead is not asked, so the caller must have settled
// it before.
void WorldPlayerCharacters::Store(const std::string& uid, const NetworkId& character, bool dead) {
  if (dead) {
    storage_.StoreDeadCharacter(character, uid);
  } else {
    storage_.StoreAliveCharacter(character, uid);
  }
}
