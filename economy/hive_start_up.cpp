/*
 * Turns the script's arguments into start parameters and runs the ordered start-up with them.
 * Stored data is tried before the configuration: a proxy file that reads opens the way to the core
 * file, and a core file that reads to statistics, event types and contents. Each load leaves a
 * bool that later branches use to decide what still has to be built, and that autotest runs
 * report. Flags shared with the rest of the economy sit in the central settings, so the order in
 * which they are set matters. A storage found on disk but not loaded is moved aside ahead of the
 * start-up save.
 */
#include "economy/hive_start_up.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_start_up.h"
#include "economy/economy_startup_steps.h"
#include "economy/hive_offline_loader.h"
#include "economy/log_with_flags.h"
#include "economy/storage_category.h"
#include "platform/file_system.h"
#include "platform/path_resolver.h"

namespace {

// The storage categories whose files the start-up reads first.
constexpr int32_t kCoreStorage = 1;
// Both masks have bits 1 to 15 and bit 20 set; the second adds bit 16 alone, so allCategories
// widens the restore by exactly one bit.
constexpr int32_t kContentMask = 0x10FFFE;
constexpr int32_t kAllCategoriesMask = 0x11FFFE;

// The steady clock never runs backwards, so a change of the system time during a long load cannot
// distort the logged duration.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Null for a type without a banner text; StartUp then leaves the environment line out.
const char* EnvironmentBanner(int32_t type) {
  switch (type) {
    case kEnvironmentInternal:
      return "internal";
    case kEnvironmentExperimental:
      return "experimental";
    case kEnvironmentStable:
      return "stable";
    default:
      return nullptr;
  }
}

// A storage file is there that no copy of could be read.
bool StorageUnreadable(CentralEconomy& economy) {
  for (int32_t i = 0; i < WRStorageCategory::kCount; ++i) {
    const WRStorageCategory* const category = economy.FindStorageCategory(i);
    if (category != nullptr && category->unreadable) return true;
  }
  return false;
}

// A file of a storage category is there, in any copy folder (the files of
// cells are looked for by their first cell, which every save writes).
bool StorageSetThere(CentralEconomy& economy, int32_t lootHistory) {
  for (int32_t i = 0; i < WRStorageCategory::kCount; ++i) {
    const WRStorageCategory* const category = economy.FindStorageCategory(i);
    if (category == nullptr || category->root.empty()) continue;
    // At least one copy is looked for, even with a history of 0. With a history of 3, a rotated
    // category is tried at steps 0, 1 and 2, each for two cell values, which makes up to six
    // look-ups; the first file found ends the search.
    const int32_t copies = category->rotated ? std::max(1, lootHistory) : 1;
    for (int32_t step = 0; step < copies; ++step) {
      for (const int32_t cell : {-1, 0}) {
        const std::optional<std::string> disk =
            platform::DiskPaths().Resolve(category->PathOfCopy(step, cell));
        if (disk && platform::FileExists(*disk)) return true;
      }
    }
  }
  return false;
}

// On the console, in the report log and on the standard error, which an
// admin watching the process alone sees: the storage they knew is gone.
void SayStorageSetAside(const std::string& line) {
  // The line goes through "%s" because it holds a path, and a percent sign in it would otherwise
  // be read as a format.
  LogWithFlags(1, "%s", line.c_str());
  std::fprintf(stderr, "%s\n", line.c_str());
}

// Before anything is written over a storage that the start did not load,
// the set is moved aside whole, for an admin to bring back; the start goes
// on with a new storage in its place. `why` says why it was not loaded.
// False when it cannot be moved: nothing may be written then.
bool MoveUnloadedStorageAside(CentralEconomy& economy, int32_t lootHistory, const char* why) {
  // The core category's root stands for the folder of the whole set. Without it there is nothing
  // to move, and the false returned here ends the start before its save.
  WRStorageCategory* const core = economy.FindStorageCategory(kCoreStorage);
  if (core == nullptr || core->root.empty()) return false;
  const std::string aside = MoveStorageSetAside(core->root);
  // Only the logged name loses its trailing separators; the move above was given the root as it is
  // configured.
  std::string root = core->root;
  while (!root.empty() && (root.back() == '\\' || root.back() == '/')) root.pop_back();
  const std::string shown = platform::DisplayPath(root);
  if (aside.empty()) {
    SayStorageSetAside(
        "!!! [Storage] \"" + shown + "\" " + why +
        " and cannot be moved aside: nothing is saved over it, the economy does not start");
    return false;
  }
  SayStorageSetAside("!!! [Storage] \"" + shown + "\" " + why + ": it is kept whole as \"" +
                     platform::DisplayPath(aside) + "\", and a new storage starts in its place");
  // The flags described files that now lie in the moved set. Left in place, they would make
  // StorageUnreadable report a storage that is no longer there.
  for (int32_t i = 0; i < WRStorageCategory::kCount; ++i) {
    if (WRStorageCategory* const category = economy.FindStorageCategory(i)) {
      category->unreadable = false;
    }
  }
  // StartUp made these folders before loading, but they went away with the moved set, and the
  // coming save needs them again.
  core->CreateFolders(lootHistory);
  return true;
}

// True means that the start may go on to write: either no category was unreadable, or the whole
// set has been moved.
bool KeepUnreadableStorage(CentralEconomy& economy, int32_t lootHistory) {
  if (!StorageUnreadable(economy)) return true;
  return MoveUnloadedStorageAside(economy, lootHistory, "could not be read");
}

// Without a proxy file read (none there, one that does not read, or a
// rebuild from the configuration) the core and the contents are not loaded,
// and the first save would write a new storage over one that is there.
bool KeepStorageNotLoaded(CentralEconomy& economy, int32_t lootHistory, bool proxyLoaded,
                          bool coreLoaded) {
  // A loaded core settles the matter without a look at the disk, since the save then continues
  // that same storage.
  if (coreLoaded || !StorageSetThere(economy, lootHistory)) return true;
  return MoveUnloadedStorageAside(
      economy, lootHistory,
      proxyLoaded ? "was not loaded, as its core file was not read"
                  : "was not loaded, as no proxy file was read");
}

}  // namespace

HiveStartParams HiveStartParamsFromArguments(const std::vector<HiveStartArgument>& arguments) {
  HiveStartParams params;
  // The configured count holds before the first economy has taken the
  // server configuration into the settings.
  const std::optional<int32_t>& configuredRetries = TheEconomySettings().shardInitRetryCount;
  params.retryCount =
      std::max(1, configuredRetries.value_or(GetCentralEconomySettings().shardInitRetryCount));
  // A single true runs offline and returns at the end; a single false, like two or more arguments,
  // changes nothing here and leaves the choice to the check of the configured hosts.
  if (arguments.size() == 1 && arguments[0].kind == HiveStartArgument::kBool) {
    params.offline = arguments[0].flag;
  } else if (arguments.size() == 1 && arguments[0].kind == HiveStartArgument::kString) {
    if (IsAllowedStorageHost(arguments[0].text)) {
      params.host = arguments[0].text;
      params.customHost = true;
      // A named host returns early, so empty configured hosts cannot turn this start offline.
      return params;
    }
    LogWithFlags(1,
                 "[mission][db] warning :: storage host \"%s\" is not a valid https URL, the "
                 "economy runs offline",
                 StorageHostForLog(arguments[0].text).c_str());
    // A refused host does not fall back to the configured ones, even when they are set.
    params.offline = true;
    return params;
  }
  const EconomySettings& configured = TheEconomySettings();
  // One configured host of the two is enough to stay online.
  if (!params.offline && configured.storageHostPrimary.empty() &&
      configured.storageHostSecondary.empty()) {
    LogWithFlags(1,
                 "[mission][db] info :: no storage host configured (storageHostPrimary, "
                 "storageHostSecondary), the economy runs offline");
    params.offline = true;
  }
  return params;
}

// The keys are the positions in the vector; the steps' own key field is not read. A single step
// named LoadBase gives {"count":1,"0":["LoadBase","",0]}.
std::string HiveInitStepsJson(const std::vector<HiveInitStep>& steps) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("count");
  writer.Int(static_cast<int>(steps.size()));
  for (size_t i = 0; i < steps.size(); ++i) {
    const std::string key = std::to_string(i);
    writer.Key(key.c_str(), static_cast<rapidjson::SizeType>(key.size()));
    writer.StartArray();
    writer.String(steps[i].name.c_str(), static_cast<rapidjson::SizeType>(steps[i].name.size()));
    writer.String(steps[i].parameter.c_str(),
                  static_cast<rapidjson::SizeType>(steps[i].parameter.size()));
    writer.Int(steps[i].value);
    writer.EndArray();
  }
  writer.EndObject();
  return std::string(buffer.GetString(), buffer.GetSize());
}

HiveStartUp::HiveStartUp(IEconomyStartupSteps& steps, LoaderFactory backEndLoader,
                         AutotestPost postAutotest, OptionTest hasOption)
    : steps_(steps),
      backEndLoader_(std::move(backEndLoader)),
      postAutotest_(std::move(postAutotest)),
      hasOption_(std::move(hasOption)) {}

// The old loader is dropped first, so after a failure Loader() is null and not a leftover of the
// previous start. The settings are written before the factory runs, as a loader may read them
// while it is made.
bool HiveStartUp::CreateLoader(const HiveStartParams& params) {
  loader_.reset();
  CentralEconomySettings& settings = GetCentralEconomySettings();
  settings.offline = params.offline;
  settings.backEndConnected = !params.offline;
  if (params.offline) {
    loader_ = std::make_unique<HiveOfflineLoader>();
  } else if (backEndLoader_) {
    loader_ = backEndLoader_(params);
  }
  return loader_ != nullptr;
}

// The loader and the separate-data flag are kept; the next StartUp replaces both.
bool HiveStartUp::Reset() {
  ClearInitSteps();
  ready_ = false;
  GetCentralEconomySettings().playerConnectEnabled = false;
  CentralEconomy::Destroy();
  return true;
}

bool HiveStartUp::ExportAutotest() {
  // Nothing has to be posted offline, and the true ends the retry loop in StartUp at its first
  // attempt.
  if (GetCentralEconomySettings().offline) return true;
  if (!postAutotest_) return false;
  // Writes the same numbers into the steps that HiveInitStepsJson uses as keys. They are set again
  // on each attempt, which gives the same result.
  for (size_t i = 0; i < initSteps_.size(); ++i) initSteps_[i].key = std::to_string(i);
  return postAutotest_(HiveInitStepsJson(initSteps_));
}

// The economy must exist, as the pointer is used without a test; StartUp creates it before its
// first call.
void HiveStartUp::ReadLootSpawns(bool onlyWhenMissing) {
  CentralEconomy& economy = *CentralEconomy::Get();
  if (onlyWhenMissing && steps_.HasLootSpawns(economy)) return;
  // The XML file is read only with "sepdata" and without "createMissionXML"; each other
  // combination reads the configuration.
  if (separateData_ && !hasOption_("createMissionXML")) {
    steps_.LoadLootSpawnsXml(economy);
  } else {
    steps_.LoadLootSpawnsConfig(economy);
  }
}

// Reads the loot spawn definitions even when the loot manager has some already, ahead of the
// statistics and the restore. The result is that of the restore alone, and storage tracking is
// switched on after it whether or not it succeeded.
bool HiveStartUp::LoadContent(bool allCategories) {
  CentralEconomy& economy = *CentralEconomy::Get();
  ReadLootSpawns(false);
  steps_.CollectDefinitionStatistics(economy);
  const auto start = std::chrono::steady_clock::now();
  EconomyStorageRestore counted;
  const bool loaded =
      steps_.LoadStorage(economy, allCategories ? kAllCategoriesMask : kContentMask, counted);
  LstF("[!] Load took %0.2f seconds", SecondsSince(start));
  LstF("  total: %d", counted.total);
  LstF("  no lifetime: %d", counted.withoutLifetime);
  LstF("  skipped: %d", counted.skipped);
  GetCentralEconomySettings().storageTracking = true;
  return loaded;
}

// Readiness and player connects are switched off first and on again only at the very end, so each
// early return leaves the server closed to players.
bool HiveStartUp::StartUp(const HiveStartParams& params) {
  CentralEconomySettings& settings = GetCentralEconomySettings();
  ready_ = false;
  settings.playerConnectEnabled = false;
  separateData_ = hasOption_("sepdata");
  // Made first: making the economy takes the server configuration into the
  // settings, and the back end's loader reads them (the environment type,
  // the shard) as it is made.
  CentralEconomy& economy = CentralEconomy::Create();
  // The flag marks a loader that could not be made; the next test then ends the start. A loader
  // that was made but fails to connect ends it without the flag.
  if (!CreateLoader(params)) settings.persistenceFailed = true;
  if (loader_ == nullptr || !loader_->Connect(params.customHost)) {
    LogWithFlags(1, "Error: hive data loader failed");
    return false;
  }

  LogWithFlags(1, "[initseq][startup...]");
  if (const char* const banner = EnvironmentBanner(settings.environmentType)) {
    LogWithFlags(1, "  Enviroment is: \"%s\"", banner);
  }
  LogWithFlags(1, "[initseq][world content setup...]");
  const int32_t autotests = steps_.AutotestCount(economy);
  LogWithFlags(1, "[initseq][load...]");
  if (const WRStorageCategory* const core = economy.FindStorageCategory(kCoreStorage)) {
    core->CreateFolders(settings.lootHistory);
  }

  LogWithFlags(1, "Loading base data...");
  const bool loadBase = economy.LoadBaseFile();

  // The core file is tried only after the proxy file was read, so loadCore implies loadProxy. A
  // rebuild asked for in the settings skips both files.
  bool loadProxy = false;
  bool loadCore = false;
  if (!settings.rebuildFromConfiguration && settings.proxyImport) {
    LogWithFlags(1, "Loading [ProxyFile]...");
    const auto start = std::chrono::steady_clock::now();
    const ProxyFileImport proxy = steps_.LoadProxyFile(economy);
    loadProxy = proxy.result == ProxyFileImport::kLoaded;
    if (loadProxy) {
      LstF("PROXY_IMPORT: %d (sec)", static_cast<int>(SecondsSince(start)));
      LogWithFlags(1, "Loading core data...");
      loadCore = economy.LoadCoreFile();
    } else if (proxy.result == ProxyFileImport::kAbsent) {
      // The first start on a map: the file is built and written below.
      LogWithFlags(1, "[ProxyFile] \"%s\": no proxy file yet: it is written at this start",
                   proxy.path.c_str());
    } else {
      LogWithFlags(3, "!!! Import of [ProxyFile] \"%s\" failed...", proxy.path.c_str());
    }
  }
  // Covers a failed or absent proxy file as well as an import that was switched off. From here on
  // exactly one of loadProxy and rebuildFromConfiguration is true.
  if (!loadProxy) settings.rebuildFromConfiguration = true;

  bool initProxy = false;
  if (!loadProxy && settings.rebuildFromConfiguration) {
    ReadLootSpawns(true);
    initProxy = true;
    // With separate data no registration takes place and initProxy stays true; otherwise a failed
    // registration also skips both exports below.
    if (!separateData_ && !steps_.RegisterLootSpawns(economy)) {
      LogWithFlags(1, "!!! Registration of groups failed...");
      initProxy = false;
    }
    if (initProxy) initProxy = steps_.ExportAreaSpawnableTypes(economy);
    if (initProxy) {
      settings.proxyImport = false;
      if (!steps_.ExportProxyFile(economy)) {
        LogWithFlags(1, "!!! Export of [ProxyFile] failed...");
        initProxy = false;
      }
    }
  }

  bool loadStatistics = false;
  bool loadEvent = false;
  bool loadContent = false;
  // InitSpawners runs here for a loaded core and after LoadInit for one that was not, so a start
  // calls it at most once. A failed content load only leaves loadContent false.
  if (loadCore) {
    loadStatistics = steps_.LoadStatistics(economy);
    loadEvent = steps_.LoadEventTypes(economy);
    steps_.InitSpawners(economy);
    loadContent = LoadContent(params.allCategories);
  }

  // Both checks stand after the last read of the storage, when it is known what could be loaded,
  // and before SaveEconomyAtStartUp, which would otherwise write over the old files. A false from
  // either ends the start.
  if (!KeepUnreadableStorage(economy, settings.lootHistory)) return false;
  if (!KeepStorageNotLoaded(economy, settings.lootHistory, loadProxy, loadCore)) return false;

  LogWithFlags(1, "[initseq][init...]");
  const bool initBase = !loadBase;
  ReadLootSpawns(true);
  steps_.BindDefinitions(economy);
  if (loadStatistics) steps_.InitStatistics(economy);
  bool initCore = false;
  if (!loadCore) {
    const auto start = std::chrono::steady_clock::now();
    initCore = steps_.InitTypes(economy);
    LstF("[!] Core init took %0.2f seconds", SecondsSince(start));
  }

  bool initEvent = false;
  bool initStatistics = false;
  // A failure here does not end the start. The initial spawn phase is then not switched on by this
  // block, so event positions may not be read below, and the spawners stay uninitialised unless
  // the core was loaded.
  if (loader_->LoadInit(params.customHost)) {
    if (!loadCore) steps_.InitSpawners(economy);
    settings.initialSpawnPhase = true;
    steps_.InitStatistics(economy);
    initEvent = true;
    initStatistics = true;
  }

  steps_.LinkGroups(economy);
  steps_.OnLootInit(economy);
  economy.EstimateStep(0.0f, 0.0f, 1.0f);
  steps_.CollectDefinitionStatistics(economy);
  if (autotests > 0) steps_.RunAutotests(economy);

  if (settings.initialSpawnPhase) {
    if (separateData_ && !hasOption_("createMissionXML")) {
      steps_.LoadEventSpawnsXml(economy);
    } else {
      steps_.LoadEventSpawnsConfig(economy);
    }
    // Shuffles after the positions are read, whichever of the two sources they came from.
    steps_.ShuffleEventPositions(economy);
  }
  LogWithFlags(1, "[initseq][initialspawners]  ...");
  steps_.DumpEvents(economy);

  if (!params.customHost && autotests > 0) {
    const std::array<std::pair<const char*, bool>, 11> performed = {{
        {"LoadBase", loadBase},
        {"LoadProxy", loadProxy},
        {"LoadCore", loadCore},
        {"LoadContent", loadContent},
        {"LoadEvent", loadEvent},
        {"LoadStatistics", loadStatistics},
        {"InitBase", initBase},
        {"InitProxy", initProxy},
        {"InitCore", initCore},
        {"InitEvent", initEvent},
        {"InitStatistics", initStatistics},
    }};
    // Only steps that were done are reported, in the order of the table and not in that of the
    // run. A first start without a proxy file on which the rest succeeds reports LoadBase or
    // InitBase, then InitProxy, InitCore, InitEvent and InitStatistics.
    for (const auto& [name, done] : performed) {
      if (done) initSteps_.push_back(HiveInitStep{{}, name, {}, 0});
    }
  }

  settings.economyActive = true;
  // Both removals come before the save, so that it works on the economy as they leave it.
  steps_.RemoveOutsideMap(economy, 10);
  steps_.RemoveDamaged(economy, 1.0f);
  if (!SaveEconomyAtStartUp(economy)) return false;

  LogWithFlags(1, "[initseq][finished...]");
  if (!params.customHost && autotests > 0) {
    LogWithFlags(1, "[initseq][autotest export...]");
    // At least one attempt is made, and the first success ends the loop: a count of 3 posts at
    // most three times. If all attempts fail the start still succeeds, and the steps are cleared
    // either way.
    for (int32_t attempt = 0; attempt < std::max(1, params.retryCount); ++attempt) {
      if (ExportAutotest()) break;
    }
    ClearInitSteps();
  }

  // Opened last, once the save has succeeded, so that nobody joins an economy that is still being
  // built.
  settings.playerConnectEnabled = true;
  LogWithFlags(1, "[initseq][player connect enabled...]");
  ready_ = true;
  return true;
}
