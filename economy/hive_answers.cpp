#include "economy/hive_answers.h"

#include <cstdio>
#include <tuple>

#include "core/diagnostics.h"
#include "core/value_pack.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/cleanup_queue.h"
#include "economy/dynamic_events.h"
#include "economy/economy_job.h"
#include "economy/economy_variables.h"
#include "economy/log_with_flags.h"
#include "economy/name_hash.h"

namespace {

// Custom setup flag bits.
constexpr int32_t kShutdownRequested = 0x2;
// The shortest kind entry: an empty name and raw int32 flags.
constexpr size_t kKindEntryBytes = 5;

// A version sent as a container of three raw int32; another value keeps
// the version.
bool ReadVersion(ValuePackReader& reader, EconomyVersion& version, const char* which) {
  const ValuePackValue value = reader.ReadValue();
  if (reader.Failed()) return false;
  if (value.kind != ValuePackValue::kContainerHeader || value.unsignedValue != 3) return true;
  EconomyVersion read;
  if (!reader.ReadRawInt32(read.major) || !reader.ReadRawInt32(read.minor) ||
      !reader.ReadRawInt32(read.build)) {
    return false;
  }
  version = read;
  LogWithFlags(1, "  #version %s: %d.%d:%d", which, version.major, version.minor, version.build);
  return true;
}

auto Ordered(const EconomyVersion& version) {
  return std::tie(version.major, version.minor, version.build);
}

void GiveJobPeriod(CentralEconomy* economy, int32_t job, int32_t period) {
  if (economy == nullptr) return;
  if (EconomyJob* const found = economy->Jobs().Find(job)) {
    found->SetPeriodDueNow(static_cast<float>(period));
  }
}

}  // namespace

bool ReadEnvironmentAnswer(const uint8_t* data, size_t size, std::string& primary,
                           std::string& secondary) {
  if (size == 0) return false;
  ValuePackReader reader(data, size);
  std::string first = reader.ReadString();
  std::string second = reader.ReadString();
  if (reader.Failed()) return false;
  primary = std::move(first);
  secondary = std::move(second);
  return true;
}

bool ReadStatusAnswer(const uint8_t* data, size_t size, HiveStatus& status) {
  if (size == 0) return false;
  ValuePackReader reader(data, size);
  int32_t seconds = 0;
  if (!reader.ReadRawInt32(seconds)) return false;
  std::string text = reader.ReadString();
  if (reader.Failed()) return false;
  status.seconds = static_cast<float>(seconds);
  status.text = std::move(text);
  return true;
}

std::string HiveStatusLine(const HiveStatus& status) {
  const auto whole = static_cast<int64_t>(status.seconds);
  char line[1200];
  if (whole != 0) {
    std::snprintf(line, sizeof line, "  Hive is changing status: [%s] in %02d:%02d:%02d",
                  status.text.c_str(), static_cast<int>(whole / 3600),
                  static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
  } else {
    std::snprintf(line, sizeof line, "  Hive Status: [%s] no timeout set...", status.text.c_str());
  }
  return line;
}

bool ReadKindFlags(ValuePackReader& reader, EconomyBackendSetup& setup) {
  int32_t count = 0;
  if (!reader.ReadRawInt32(count) || count < 0 ||
      static_cast<size_t>(count) > reader.Remaining() / kKindEntryBytes) {
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = reader.ReadString();
    int32_t flags = 0;
    if (reader.Failed() || !reader.ReadRawInt32(flags)) return false;
    const uint32_t hash = EconomyNameHash(name);
    for (EconomyCategoryEntry& kind : setup.kinds) {
      if (EconomyNameHash(kind.name) != hash) continue;
      kind.flags = (flags & ~EconomyCategoryEntry::kSplitIntoCells) |
                   (kind.flags & EconomyCategoryEntry::kSplitIntoCells);
      break;
    }
  }
  return true;
}

bool ReadSyncAnswer(const uint8_t* data, size_t size, EconomyBackendSetup& setup,
                    CentralEconomy* economy) {
  ValuePackReader reader(data, size);
  if (!reader.ReadBool() || reader.Failed()) return false;
  const int32_t value = reader.ReadInt();
  std::string text = reader.ReadString();
  if (reader.Failed()) return false;
  setup.answerValue = value;
  setup.answerText = std::move(text);
  setup.answerReceived = 1;
  if (!ReadVersion(reader, setup.requiredVersion, "required") ||
      !ReadVersion(reader, setup.allowedVersion, "allowed")) {
    return false;
  }
  const bool strict = reader.ReadBool();
  const bool extra = reader.ReadBool();
  if (reader.Failed()) return false;
  setup.strictVersion = strict;
  if (extra) {
    int32_t word = 0;
    int32_t databasePeriod = 0;
    int32_t statisticsPeriod = 0;
    if (!reader.ReadRawInt32(word) || !reader.ReadRawInt32(databasePeriod) ||
        !reader.ReadRawInt32(statisticsPeriod)) {
      return false;
    }
    setup.customSetupFlags = word & 0xFF;
    setup.debugLogFlags = static_cast<int32_t>(static_cast<uint32_t>(word) >> 8);
    setup.databaseSyncPeriod = databasePeriod;
    setup.statisticsSyncPeriod = statisticsPeriod;
    GiveJobPeriod(economy, CentralEconomy::kDatabaseSyncJob, databasePeriod);
    GiveJobPeriod(economy, CentralEconomy::kStatisticsSyncJob, statisticsPeriod);
    if ((setup.customSetupFlags & EconomyBackendSetup::kCustomSetupLogged) != 0) {
      LogWithFlags(1, "  #custom setup enabled");
    }
  }
  return ReadKindFlags(reader, setup);
}

bool HiveVersionCheck(const EconomyBackendSetup& setup) {
  const EconomyVersion& current = setup.programVersion;
  if (Ordered(current) < Ordered(setup.requiredVersion)) {
    LogWithFlags(1,
                 "Version check failed, current version %d.%d.%d is not supported anymore on "
                 "current hive.",
                 current.major, current.minor, current.build);
    return false;
  }
  if (Ordered(current) > Ordered(setup.allowedVersion)) {
    LogWithFlags(1,
                 "Version check failed, current version %d.%d.%d is not supported yet on current "
                 "hive.",
                 current.major, current.minor, current.build);
    return false;
  }
  return true;
}

HiveSyncOutcome ApplySyncAnswer(CentralEconomySettings& settings, bool successLine) {
  EconomyBackendSetup& setup = settings.backend;
  if (!HiveVersionCheck(setup) && setup.strictVersion) return HiveSyncOutcome::kTerminate;
  if (successLine) LstF("Sync success...");
  if ((setup.customSetupFlags & kShutdownRequested) != 0) {
    LogWithFlags(1, "!!! Enviroment requested shutdown, GoodBye");
    return HiveSyncOutcome::kTerminate;
  }
  if (setup.databaseSyncPeriod > 0) settings.shardSyncTimerSeconds = setup.databaseSyncPeriod;
  if (setup.statisticsSyncPeriod > 0) {
    settings.statisticsSyncPeriodSeconds = setup.statisticsSyncPeriod;
  }
  return HiveSyncOutcome::kContinue;
}

bool ReadInitAnswer(const uint8_t* data, size_t size, bool customHost, CentralEconomy& economy,
                    CentralEconomySettings& settings) {
  ValuePackReader reader(data, size);
  if (customHost && !ReadKindFlags(reader, settings.backend)) return false;
  DynamicEvents& events = economy.Events();
  if (!events.ReadTypesRecord(reader)) return false;
  events.MarkEventClasses(economy.ClassHierarchy());
  events.ChainEvents();
  LogWithFlags(1, "  Loaded properly: %d dynamic events %d total types %d total positions",
               events.TypeCount(), events.CountChildren(), events.CountPositions());

  EconomyVariables globals;
  if (!globals.Read(reader)) return false;
  economy.ReadCleanupGlobals(globals);
  CentralEconomy::ReadQueueTimeSameServer(settings, globals);
  events.ReadSpawnerGlobals(globals, true);
  globals.Destroy();

  WRClassHierarchy& types = economy.ClassHierarchy();
  const size_t typesStart = reader.Position();
  const bool typesRead = types.LoadBackEndTypes(data + typesStart, size - typesStart);
  const int32_t local = types.TypeCount();
  const int32_t found = local - types.LocalTypesNotSent();
  LogWithFlags(1, "  Types Local: %d DB: %d Obsolete: %d New: %d", local,
               found + types.BackEndTypesNotFound(), types.BackEndTypesNotFound(),
               types.LocalTypesNotSent());
  return typesRead;
}
