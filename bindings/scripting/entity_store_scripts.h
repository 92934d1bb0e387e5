#pragma once
// An entity's script class keeps data of its own in the entity's stored
// records: its method "OnStoreSave" writes it through a serialization
// context over the record, "OnStoreLoad" reads it back. The character
// store record hands them the compact-value contexts, the storage record
// the stream contexts. Each class's two methods are looked up once (a
// class made again where a freed one was is looked up anew).

#include "entities/entity_store_record.h"

namespace game {

class ScriptEntityStoreMethods final : public EntityStoreScripts {
 public:
  int32_t SaveValues(const EntityAI& entity, ValuePackWriter& out) const override;
  bool LoadValues(EntityAI& entity, ValuePackReader& in) const override;
  bool SaveStream(const EntityAI& entity, ValuePackWriter& out) const override;
  bool LoadStream(EntityAI& entity, ValuePackReader& in) const override;
};

// The program's methods, installed for the entities' stored records.
void InstallScriptEntityStoreMethods();

}  // namespace game
