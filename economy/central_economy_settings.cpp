/*
 * Supplies the built-in table of object kinds and fills the process-wide economy record from the
 * server configuration. The record comes into being on the first call of
 * GetCentralEconomySettings, already holding the kind table and the field defaults.
 * ApplyServerConfiguration then overwrites just those optional settings that are present, and
 * derives storage tracking from the instance id left in force.
 */
#include "economy/central_economy_settings.h"

#include "economy/log_with_flags.h"
#include "economy/name_hash.h"

std::array<EconomyCategoryEntry, EconomyBackendSetup::kKindCount>
EconomyBackendSetup::DefaultKinds() {
  // The position is the kind number used across the economy, such as 2 for "Static" and 12 for
  // "Player", so entries can't be reordered.
  static constexpr std::array<const char*, kKindCount> kNames = {
      "***",        "Dynamic", "Static", "Animals",  "Zombies", "Vehicles", "Wrecks",
      "Containers", "Randoms", "Custom", "Building", "Door",    "Player"};
  std::array<EconomyCategoryEntry, kKindCount> kinds;
  for (size_t i = 0; i < kinds.size(); ++i) kinds[i].name = kNames[i];
  // Loot is stored in 3 x 3 area files.
  kinds[1].flags |= EconomyCategoryEntry::kSplitIntoCells;
  kinds[1].gridCellsPerSide = 3;
  return kinds;
}

void CentralEconomySettings::SetEnvironment(std::string_view name) {
  environmentName.clear();
  for (const char c : name) environmentName.push_back(EconomyLower(c));
  if (environmentName == "internal") {
    environmentType = kEnvironmentInternal;
  } else if (environmentName == "experimental") {
    environmentType = kEnvironmentExperimental;
  } else if (environmentName == "stable") {
    environmentType = kEnvironmentStable;
  } else if (environmentType == kEnvironmentNotSet) {
    environmentName.clear();
  }
}

float CentralEconomySettings::StatisticsSyncPeriod() const {
  return statisticsSyncPeriodSeconds > 0 ? static_cast<float>(statisticsSyncPeriodSeconds) : 60.0f;
}

void CentralEconomySettings::ApplyServerConfiguration(const EconomySettings& configuration) {
  hostName = configuration.serverName.substr(0, kMaxHostName);
  shard = configuration.shard;
  // The shard has to be copied before this test, because an environment name is taken over only
  // together with a shard whose kind is not kInvalid.
  if (shard.kind != ShardId::kInvalid && configuration.environmentType) {
    SetEnvironment(*configuration.environmentType);
  }
  if (configuration.shardInitRetryCount) shardInitRetryCount = *configuration.shardInitRetryCount;
  if (configuration.shardSyncTimer) shardSyncTimerSeconds = *configuration.shardSyncTimer;
  if (configuration.lootHistory) lootHistory = *configuration.lootHistory;
  if (configuration.storageAutoFix) storageAutoFix = *configuration.storageAutoFix;
  if (configuration.instanceId) instanceId = *configuration.instanceId;
  // An absent key leaves the default of -1 and so turns tracking off, while 0 is a usable id.
  storageTracking = instanceId >= 0;
  if (!storageTracking) {
    // Without it the storage folder is "storage_-1" and nothing the world
    // adds is tracked; say so once, naming the key an admin sets.
    LogWithFlags(
        1,
        "!!! [economy] instanceId is %d in the server configuration: storage tracking is off "
        "(storage folder \"storage_%d\"); set instanceId to 0 or more to track storage",
        instanceId, instanceId);
  }
}

CentralEconomySettings& GetCentralEconomySettings() {
  static CentralEconomySettings settings;
  return settings;
}
