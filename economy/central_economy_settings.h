#pragma once
// Everything the economy and the storage layer are configured with or agree
// on while the server runs: the server's identity towards the storage back
// end, timers, storage options, the start-up sequence's state flags, debug
// areas and log flags, and the per-kind switches of spawning and storage.
// One record for the life of the process.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/math/vector3.h"
#include "network/server/economy_settings.h"

class EconomyVariables;

// The switches of one kind of economy object.
struct EconomyCategoryEntry {
  // Flag bits.
  static constexpr int32_t kInitialSpawn = 0x1;
  static constexpr int32_t kLoadFromStorage = 0x2;
  static constexpr int32_t kSaveToStorage = 0x4;
  static constexpr int32_t kRespawn = 0x10;
  // The kind's storage is split into grid cells per side squared files.
  static constexpr int32_t kSplitIntoCells = 0x40;
  static constexpr int32_t kDefaultFlags =
      kInitialSpawn | kLoadFromStorage | kSaveToStorage | kRespawn;

  std::string name;
  int32_t flags = kDefaultFlags;
  int32_t gridCellsPerSide = 1;
  // The next cell to save.
  int32_t currentCell = 0;
};

// A program version: major, then minor, then build.
struct EconomyVersion {
  int32_t major = 0;
  int32_t minor = 0;
  int32_t build = 0;
};

// What the back end's init answer sets, the program version and the kinds.
struct EconomyBackendSetup {
  static constexpr int32_t kKindCount = 13;
  // Bit of the custom setup flags: log "  #custom setup enabled".
  static constexpr int32_t kCustomSetupLogged = 0x1;

  // 1 once the init answer was read.
  int32_t answerReceived = 0;
  int32_t answerValue = 0;
  std::string answerText;
  EconomyVersion programVersion{0, 62, 142963};
  EconomyVersion requiredVersion;
  EconomyVersion allowedVersion;
  // A failed version check ends the server.
  bool strictVersion = false;
  // The answer carries the four values below only when this is set.
  bool setupPresent = true;
  int32_t customSetupFlags = 0;
  // The bits of EconomyLogFlag gate the optional economy log lines.
  int32_t debugLogFlags = 0;
  int32_t databaseSyncPeriod = 0;
  int32_t statisticsSyncPeriod = 0;
  int32_t kindCount = kKindCount;
  std::array<EconomyCategoryEntry, kKindCount> kinds = DefaultKinds();

  static std::array<EconomyCategoryEntry, kKindCount> DefaultKinds();
};

// The bits of the debug log flags.
enum EconomyLogFlag : int32_t {
  kLogEvents = 0x2,
  kLogAddedObjects = 0x8,
  kLogCleanup = 0x10,
  kLogLootRespawn = 0x20,
  kLogLootStatistics = 0x40,
  kLogRespawner = 0x80,
  kLogAnimalSpawner = 0x100,
};

// The environment types.
enum EconomyEnvironment : int32_t {
  kEnvironmentNotSet = 0,
  kEnvironmentInternal = 1,
  kEnvironmentExperimental = 2,
  kEnvironmentStable = 3,
};

struct CentralEconomySettings {
  // The longest host name kept.
  static constexpr size_t kMaxHostName = 64;

  std::string hostName;
  // Lower case; see SetEnvironment.
  std::string environmentName;
  ShardId shard{};
  int32_t environmentType = kEnvironmentNotSet;
  // At least one attempt is made.
  int32_t shardInitRetryCount = 1;
  int32_t shardInitRetryDelaySeconds = 10;
  // The "dbsync" job's period; the back end's sync answer may replace it.
  int32_t shardSyncTimerSeconds = 1800;
  // The "statsync" job's period; 0 or less means 60 s.
  int32_t statisticsSyncPeriodSeconds = 0;
  // The "save_base" job's period.
  int32_t baseSavePeriodSeconds = 60;
  // Names the storage folder "storage_%d".
  int32_t instanceId = -1;
  // Rotating copies kept of each rotated storage file.
  int32_t lootHistory = 1;
  // The profile variable "charid".
  int32_t characterId = -1;
  // Seconds; the economy global "QueueTimeSameServer" once the globals are read.
  int32_t queueTimeSameServerSeconds = 0;
  // Set at the end of the start-up sequence; clean-up requests and every
  // storage save need it.
  bool economyActive = false;
  // Cleared while a storage file is restored; the world's added notices
  // change nothing then.
  bool storageTracking = true;
  bool persistenceFailed = false;
  bool backEndConnected = false;
  bool playerConnectEnabled = false;
  bool offline = false;
  // Set by the spawners around their own spawns.
  bool economySpawning = false;
  // A storage file whose end offset was never written is refused.
  bool storageAutoFix = true;
  bool proxyImport = true;
  bool rebuildFromConfiguration = false;
  bool eventsDelivered = false;
  // Set when the initial data was loaded at start-up: the dynamic events
  // then make their first spawns.
  bool initialSpawnPhase = false;
  float debugAreaRadius = 1024.0f;
  Vector3 debugAreaCentre{0.0f, 0.0f, 0.0f};
  // All zero: the world's centre.
  Vector3 exportCentre{0.0f, 0.0f, 0.0f};
  // 0: the circle around the whole world.
  float exportRadius = 0.0f;
  int32_t restoredItemTotal = 0;
  int32_t spawnedItemCounter = 0;
  EconomyBackendSetup backend;

  // Stores the name lower-cased and sets the type when it is "internal",
  // "experimental" or "stable". Another name keeps the type; while that is
  // still unset the name is emptied.
  void SetEnvironment(std::string_view name);
  // The period of the "statsync" job: 60 s while the field is not positive.
  float StatisticsSyncPeriod() const;
  bool LogFlag(EconomyLogFlag flag) const { return (backend.debugLogFlags & flag) != 0; }
  // Takes the economy's keys of the server configuration as the network
  // server read them. A negative instance id turns storage tracking off,
  // which one warning line says, naming the key.
  void ApplyServerConfiguration(const EconomySettings& configuration);
};

// The process's record; never null.
CentralEconomySettings& GetCentralEconomySettings();
