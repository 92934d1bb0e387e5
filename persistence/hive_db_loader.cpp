#include "persistence/hive_db_loader.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/diagnostics.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/log_with_flags.h"
#include "network/manager/manager_forwarding.h"
#include "network/server/economy_settings.h"
#include "core/value_pack.h"
#include "persistence/lz4_frame.h"

namespace {

HiveRequestSettings RequestSettings() {
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  return HiveRequestSettings{settings.shard.Text(), settings.backend.debugLogFlags};
}

int32_t Attempts() {
  return std::max(1, GetCentralEconomySettings().shardInitRetryCount);
}

}  // namespace

void BroadcastHiveStatus(const NetworkManagerForwarding& network, const HiveStatus& status) {
  network.SendServerState(-1, kHiveStatusMessageKind, std::trunc(status.seconds), status.text);
}

HiveDBLoader::HiveDBLoader(HiveRestClient& client, HiveDBLoaderHost host)
    : client_(client), host_(std::move(host)) {}

void HiveDBLoader::Pause() {
  if (host_.pause) host_.pause(GetCentralEconomySettings().shardInitRetryDelaySeconds);
}

bool HiveDBLoader::Post(std::string_view baseUrl, std::string_view query,
                        std::vector<uint8_t>& answer, std::span<const uint8_t> body) {
  std::string error;
  answer.clear();
  const int status =
      SendHiveRequest(HiveMethod::kPost, baseUrl, query, RequestSettings(), error, answer, body);
  return status < 400;
}

bool HiveDBLoader::InitEnvironment(bool secondary) {
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  const int32_t type = settings.environmentType;
  const uint8_t body[4] = {static_cast<uint8_t>(type), static_cast<uint8_t>(type >> 8),
                           static_cast<uint8_t>(type >> 16), static_cast<uint8_t>(type >> 24)};
  std::vector<uint8_t> answer;
  const std::string url = client_.BuildUrl(
      secondary ? HiveUrlKind::kSecondaryInit : HiveUrlKind::kPrimaryInit, "enviroment");
  std::string primary;
  std::string secondaryHost;
  if (!Post(url, {}, answer, body) ||
      !ReadEnvironmentAnswer(answer.data(), answer.size(), primary, secondaryHost)) {
    LogWithFlags(1, "Enviroment init failed...");
    return false;
  }
  for (const std::string* obtained : {&primary, &secondaryHost}) {
    if (!IsAllowedStorageHost(*obtained)) {
      LogWithFlags(3, "!!! The environment named a storage host that is not a valid https URL: %s",
                   StorageHostForLog(*obtained).c_str());
      return false;
    }
  }
  client_.SetPrimaryHost(primary);
  client_.SetSecondaryHost(secondaryHost);
  LogWithFlags(1, "  Obtained: [primary] %s", primary.c_str());
  LogWithFlags(1, "  Obtained: [secondary] %s", secondaryHost.c_str());
  return true;
}

bool HiveDBLoader::LoadHost(int32_t attempts) {
  const EconomySettings& configured = TheEconomySettings();
  const bool stable = GetCentralEconomySettings().environmentType == kEnvironmentStable;
  const std::string& primaryService =
      stable ? configured.storageHostSecondary : configured.storageHostPrimary;
  struct Phase {
    const char* name;
    const std::string& service;
    bool secondary;
  };
  const Phase phases[] = {{"primary", primaryService, false},
                          {"secondary", configured.storageHostSecondary, true}};
  for (const Phase& phase : phases) {
    if (phase.service.empty()) {
      LogWithFlags(1, "LoadHost %s: no storage host configured, skipped", phase.name);
      continue;
    }
    if (phase.secondary) {
      client_.SetSecondaryHost(phase.service);
    } else {
      client_.SetPrimaryHost(phase.service);
    }
    LogWithFlags(1, "LoadHost %s: %s", phase.name, StorageHostForLog(phase.service).c_str());
    LogWithFlags(1, "Trying to initialize environment from %s host ...", phase.name);
    for (int32_t attempt = 0; attempt < std::max(1, attempts); ++attempt) {
      if (InitEnvironment(phase.secondary)) {
        client_.SetHost(phase.secondary ? client_.SecondaryHost() : client_.PrimaryHost(), false);
        return true;
      }
      Pause();
    }
  }
  return false;
}

bool HiveDBLoader::QueryStatus() {
  std::vector<uint8_t> answer;
  if (!Post(client_.BuildUrl(HiveUrlKind::kIntern, "status"), {}, answer) ||
      !ReadStatusAnswer(answer.data(), answer.size(), status_)) {
    return false;
  }
  LogWithFlags(1, "%s", HiveStatusLine(status_).c_str());
  return true;
}

void HiveDBLoader::RefreshStatus() {
  QueryStatus();
  if (status_.seconds > 0.0f && host_.broadcastStatus) host_.broadcastStatus(status_);
}

bool HiveDBLoader::Process() {
  CentralEconomySettings& settings = GetCentralEconomySettings();
  std::string query;
  AppendQueryInt(query, "instance", settings.instanceId);
  AppendQueryString(query, "name", settings.hostName);
  std::vector<uint8_t> answer;
  if (!Post(client_.BuildUrl(HiveUrlKind::kInit, "process"), query, answer)) {
    settings.persistenceFailed = true;
    return false;
  }
  (void)ReadSyncAnswer(answer.data(), answer.size(), settings.backend, CentralEconomy::Get());
  if (!HiveVersionCheck(settings.backend) && settings.backend.strictVersion && host_.terminate) {
    host_.terminate();
  }
  return true;
}

HiveAnswer SendPreparedRequest(const HivePreparedRequest& request) {
  HiveAnswer answer;
  std::string error;
  answer.status = SendHiveRequest(HiveMethod::kPost, request.url, request.query, request.settings,
                                  error, answer.bytes, request.body);
  return answer;
}

HivePreparedRequest HiveDBLoader::PrepareSync() const {
  HivePreparedRequest request{client_.BuildUrl(HiveUrlKind::kInit, "sync"), {}, RequestSettings()};
  AppendQueryInt(request.query, "instance", GetCentralEconomySettings().instanceId);
  return request;
}

bool HiveDBLoader::ApplySync(const HiveAnswer& answer) {
  CentralEconomySettings& settings = GetCentralEconomySettings();
  if (answer.status >= 400 || !ReadSyncAnswer(answer.bytes.data(), answer.bytes.size(),
                                              settings.backend, CentralEconomy::Get())) {
    LstF("Sync failed...");
    return false;
  }
  if (ApplySyncAnswer(settings, true) == HiveSyncOutcome::kTerminate && host_.terminate) {
    host_.terminate();
  }
  return true;
}

bool HiveDBLoader::Sync() {
  return ApplySync(SendPreparedRequest(PrepareSync()));
}

HivePreparedRequest HiveDBLoader::PrepareStatus() const {
  return HivePreparedRequest{
      client_.BuildUrl(HiveUrlKind::kIntern, "status"), {}, RequestSettings()};
}

bool HiveDBLoader::ApplyStatus(const HiveAnswer& answer) {
  if (answer.status >= 400 ||
      !ReadStatusAnswer(answer.bytes.data(), answer.bytes.size(), status_)) {
    return false;
  }
  LogWithFlags(1, "%s", HiveStatusLine(status_).c_str());
  if (status_.seconds > 0.0f && host_.broadcastStatus) host_.broadcastStatus(status_);
  return true;
}

HivePreparedRequest HiveDBLoader::PrepareTypes() const {
  return HivePreparedRequest{
      client_.BuildUrl(HiveUrlKind::kIntern, "types/get"), {}, RequestSettings()};
}

bool HiveDBLoader::Connect(bool customHost) {
  CentralEconomySettings& settings = GetCentralEconomySettings();
  if (client_.ActiveHost().empty()) {
    LogWithFlags(3, "!!! Server host unknown, set proper URL (NO REASON TO CONTINUE)");
    return false;
  }
  customHost_ = customHost;
  if (customHost) {
    settings.backEndConnected = false;
  } else {
    QueryStatus();
    if (!Process()) {
      LogWithFlags(3, "!!! Server host init failed (NO REASON TO CONTINUE)");
      return false;
    }
    settings.backEndConnected = true;
    if (status_.seconds > 0.0f && host_.broadcastStatus) host_.broadcastStatus(status_);
  }
  LogWithFlags(1, " Connected to: %s", StorageHostForLog(client_.ActiveHost()).c_str());
  return true;
}

bool HiveDBLoader::Request(HiveUrlKind kind, std::string_view name, std::vector<uint8_t>& answer,
                           std::span<const uint8_t> body) {
  const std::string url = client_.BuildUrl(kind, name);
  const int32_t attempts = Attempts();
  for (int32_t attempt = 0; attempt < attempts; ++attempt) {
    if (Post(url, {}, answer, body)) return true;
    LogWithFlags(1, "  Load [%d] failed...", attempt);
    Pause();
  }
  GetCentralEconomySettings().persistenceFailed = true;
  return false;
}

bool HiveDBLoader::LoadInit(bool customHost) {
  std::vector<uint8_t> answer;
  if (!Request(HiveUrlKind::kInit, "init", answer)) return false;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (answer.size() > static_cast<size_t>(INT32_MAX) || economy == nullptr) return false;
  ValuePackBuffer frame;
  auto bytes = std::make_unique<uint8_t[]>(answer.size() + 1);
  std::copy(answer.begin(), answer.end(), bytes.get());
  frame.Attach(std::move(bytes), static_cast<int32_t>(answer.size()));
  ValuePackBuffer data;
  if (!lz4_frame::DecompressTo(frame, data) ||
      !ReadInitAnswer(data.Data(), static_cast<size_t>(data.Size()), customHost, *economy,
                      GetCentralEconomySettings())) {
    LogWithFlags(3, "!!! The initial data of the storage back end could not be read");
    return false;
  }
  return true;
}

bool HiveDBLoader::ApplyTypes(const HiveAnswer& answer) {
  if (answer.status >= 400) return false;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return true;
  WRClassHierarchy& types = economy->ClassHierarchy();
  if (!types.LoadBackEndTypes(answer.bytes.data(), answer.bytes.size())) {
    LogWithFlags(3, "!!! The type settings of the storage back end could not be read");
  }
  const int32_t local = types.TypeCount();
  LogWithFlags(1, "  Types Local: %d DB: %d Obsolete: %d New: %d", local,
               local - types.LocalTypesNotSent() + types.BackEndTypesNotFound(),
               types.BackEndTypesNotFound(), types.LocalTypesNotSent());
  return true;
}

namespace hive_db_loader {

constexpr const char* kAddedLine = "  Added %d new types to DB...";

// The body of the types the back end does not hold yet; empty without any.
std::vector<uint8_t> NewTypesBody(int32_t& count) {
  count = 0;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return {};
  const WRClassHierarchy& types = economy->ClassHierarchy();
  count = static_cast<int32_t>(types.NewTypeIds().size());
  if (count == 0) return {};
  ValuePackWriter out;
  types.WriteNewTypes(out);
  return std::vector<uint8_t>(out.Data(), out.Data() + out.Size());
}

}  // namespace hive_db_loader

bool HiveDBLoader::Import(std::span<const uint8_t> body) {
  std::vector<uint8_t> answer;
  return Request(HiveUrlKind::kInit, "import", answer, body);
}

std::optional<HivePreparedRequest> HiveDBLoader::PrepareImport(int32_t& count) const {
  std::vector<uint8_t> body = hive_db_loader::NewTypesBody(count);
  if (count == 0) return std::nullopt;
  return HivePreparedRequest{client_.BuildUrl(HiveUrlKind::kInit, "import"), {}, RequestSettings(),
                             std::move(body)};
}

bool HiveDBLoader::ApplyImport(const HiveAnswer& answer, int32_t count) {
  if (answer.status >= 400) return false;
  LogWithFlags(1, hive_db_loader::kAddedLine, count);
  return true;
}

bool HiveDBLoader::LoadTypes() {
  HiveAnswer answer;
  if (!Request(HiveUrlKind::kIntern, "types/get", answer.bytes)) return false;
  answer.status = 200;
  if (!ApplyTypes(answer)) return false;
  int32_t count = 0;
  const std::vector<uint8_t> body = hive_db_loader::NewTypesBody(count);
  if (count > 0 && Import(body)) LogWithFlags(1, hive_db_loader::kAddedLine, count);
  return true;
}
