/*
 * Passes the storage commands on to the process's hive for start-up and character requests, and to
 * the character storage for the two saves. Both saves look at the economy's offline setting first
 * and succeed without touching the storage when it is set. The installed object sits in one
 * function-local slot that the getter and the installer share.
 */
#include "bindings/commands/handlers/script_storage_hive.h"

#include "economy/central_economy_settings.h"
#include "bindings/commands/values/script_object_classes.h"
#include "bindings/commands/values/seam_slot.h"
#include "persistence/character_storage_start_up.h"
#include "persistence/hive.h"
#include "persistence/hive_character_storage.h"
#include "world/world_network.h"

namespace {

SeamSlot<ScriptStorageHive>& HiveSlot() {
  static SeamSlot<ScriptStorageHive> slot;
  return slot;
}

bool Offline() {
  return GetCentralEconomySettings().offline;
}

NetworkId ToNetworkId(ScriptNetworkId id) {
  return NetworkId(id.creator, id.id);
}

}  // namespace

HiveCharacterStorage& ScriptStorageHive::Storage() {
  // Looked up at each call, so nothing is asked of the process's storage at construction.
  return storage_ != nullptr ? *storage_ : TheCharacterStorage();
}

bool ScriptStorageHive::StartUp(const HiveStartParams& params) {
  return GetHive().StartUp(params);
}

void ScriptStorageHive::RequestCharacter(const std::string& uid) {
  GetHive().RequestCharacter(uid);
}

bool ScriptStorageHive::SaveCharacter(const std::string& uid, ScriptPerson&, ScriptNetworkId id) {
  if (Offline()) return true;
  Storage().StoreAliveCharacter(ToNetworkId(id), uid);
  return true;
}

bool ScriptStorageHive::SaveCharacterDead(const std::string& uid, ScriptPerson& person,
                                          ScriptNetworkId id) {
  // Comes before the ownership test, so an offline process answers true even for a person that is
  // not its own.
  if (Offline()) return true;
  if (!TheWorldNetwork().IsServer() && !person.IsLocalPlayersPerson()) return false;
  return Storage().StoreDeadCharacter(ToNetworkId(id), uid);
}

ScriptStorageHive& TheScriptStorageHive() {
  return HiveSlot().Get();
}

ScriptStorageHive* InstallScriptStorageHive(ScriptStorageHive* hive) {
  return HiveSlot().Install(hive);
}
