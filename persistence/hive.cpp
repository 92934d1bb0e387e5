/*
 * Ties the economy's start-up, the back end requests and the character storage together. StartUp
 * runs the sequence in startUp_, which calls back into MakeBackEndLoader, and then decides where
 * characters are kept. Sync and ReadTypes prepare a request on the calling thread and send it on a
 * worker; UseArrivedAnswers, run by TickEvents, applies the answer to the loader and may start an
 * import that takes the same path. A valid future marks its request as open.
 */
#include "persistence/hive.h"

#include <curl/curl.h>

#include <chrono>
#include <utility>

#include "app/command_line.h"
#include "app/freeze_watchdog.h"
#include "economy/central_economy.h"
#include "economy/central_economy_settings.h"
#include "economy/class_hierarchy.h"
#include "economy/economy_startup_steps.h"
#include "economy/log_with_flags.h"
#include "network/manager/network_manager.h"
#include "network/server/network_server.h"
#include "network/server/server_login_queue.h"
#include "persistence/character_save_thread.h"
#include "persistence/character_storage_start_up.h"
#include "persistence/hive_character_storage.h"
#include "persistence/hive_db_loader.h"
#include "persistence/termination_countdown.h"
#include "platform/thread.h"

namespace {

// The JSON request of the autotest export.
bool PostAutotest(const HiveRestClient* client, const std::string& json) {
  // The client is made with the first back end loader; until then an export answers false.
  if (client == nullptr) return false;
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  std::string answer;
  const int status = SendHiveJsonRequest(
      HiveMethod::kPost, answer, client->BuildUrl(HiveUrlKind::kIntern, "autotest"), {},
      HiveRequestSettings{settings.shard.Text(), settings.backend.debugLogFlags}, json);
  return status < 400;
}

class ServerHiveCharacters final : public IHiveCharacters {
 public:
  void UseBackEnd(const HiveRestClient& client, const HiveRequestSettings& settings) override {
    // A copy: the save and load threads ask for the settings per request
    // and must not read the main thread's.
    UseBackEndCharacterStore(client, [settings] { return settings; });
  }
  void UseLocalStore() override { UseLocalCharacterStore(); }
  bool StoreAlive(const Entity& person) override {
    return TheCharacterStorage().StoreAliveCharacter(person);
  }
  bool StoreDead(const Entity& person) override {
    return TheCharacterStorage().StoreDeadCharacter(person);
  }
  void RequestCharacter(const std::string& uid) override {
    TheCharacterStorage().RequestCharacter(uid, [](const std::string& path,
                                                   const std::string& requested) {
      // The server is looked up when the load is to start. Without a NetworkServer or its login
      // queue the request is dropped silently.
      auto* const server = dynamic_cast<NetworkServer*>(GetNetworkManager().Server());
      if (server == nullptr || server->LoginQueue() == nullptr) return;
      server->LoginQueue()->RequestCharacterLoad(path, requested);
    });
  }
  void ExportTypes(std::vector<uint8_t> payload) override {
    TheCharacterStorage().ExportTypes(std::move(payload));
  }
  bool FlushAndWait(std::chrono::milliseconds limit) override {
    return TheCharacterStorage().FlushAndWait(limit);
  }
};

}  // namespace

IHiveCharacters& TheHiveCharacters() {
  static ServerHiveCharacters characters;
  return characters;
}

// The callbacks capture this, so the object must stay in place while startUp_ can call them.
// restClient_ is declared before startUp_ and so outlives the loader built on it.
Hive::Hive(IHiveCharacters* characters)
    : characters_(characters != nullptr ? *characters : TheHiveCharacters()),
      startUp_(
          TheEconomyStartupSteps(),
          [this](const HiveStartParams& params) { return MakeBackEndLoader(params); },
          [this](const std::string& json) { return PostAutotest(restClient_.get(), json); },
          [](std::string_view option) { return CommandLineParams::FromProcess().Has(option); }),
      pause_([](int32_t seconds) {
        // A second at a time, each a sign of life for the freeze watchdog, so
        // that a configured number of retries never trips it.
        for (int32_t second = 0; second < seconds; ++second) {
          platform::SleepMs(1000);
          TheFreezeCheck().Alive();
        }
      }) {}

// Members go in reverse order, so the futures go first. A future from std::async blocks in its
// destructor until its task ends, so destruction waits for open requests.
Hive::~Hive() = default;

std::unique_ptr<HiveLoader> Hive::MakeBackEndLoader(const HiveStartParams& params) {
  // Made once and kept, so later missions' loaders work on the same client.
  if (restClient_ == nullptr) restClient_ = std::make_unique<HiveRestClient>();
  auto loader = std::make_unique<HiveDBLoader>(
      *restClient_, HiveDBLoaderHost{[this](int32_t seconds) {
                                       // Tested at each call, since SetRetryPause may have
                                       // replaced it with an empty function.
                                       if (pause_) pause_(seconds);
                                     },
                                     [this](const HiveStatus& status) {
                                       if (broadcast_) broadcast_(status);
                                     },
                                     [] { ServerTerminationCountdown(); }});
  // A given host is taken as it is; only without one is the loader asked to find it, with the
  // given number of retries.
  if (!params.host.empty()) {
    restClient_->SetHost(params.host, true);
  } else if (!loader->LoadHost(params.retryCount)) {
    // The loader is still returned after a failed look-up; this flag carries the failure.
    GetCentralEconomySettings().persistenceFailed = true;
  }
  return loader;
}

bool Hive::StartUp(const HiveStartParams& params) {
  const bool started = startUp_.StartUp(params);
  if (started) MoveCharactersToBackEnd();
  return started;
}

void Hive::MoveCharactersToBackEnd() {
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  // Tested before the offline case, so the move is one-way: a later mission that starts offline
  // leaves the characters on the back end.
  if (charactersOnBackEnd_) return;
  // One missing condition is enough for the local file. The flag stays false then, so the next
  // successful start-up decides again.
  if (settings.offline || !settings.backEndConnected || restClient_ == nullptr ||
      BackEndLoader() == nullptr) {
    characters_.UseLocalStore();
    return;
  }
  charactersOnBackEnd_ = true;
  characters_.UseBackEnd(
      *restClient_, HiveRequestSettings{settings.shard.Text(), settings.backend.debugLogFlags});
}

bool Hive::Reset() {
  // Comes before the economy is torn down. A false answer is only logged, and the result of Reset
  // is that of the start-up sequence alone.
  if (!characters_.FlushAndWait(kSaveThreadJoinLimit)) {
    LogWithFlags(
        1, "Character saves: not all acknowledged at the mission's end; the rest stays queued");
  }
  return startUp_.Reset();
}

bool Hive::StoreCharacterAlive(Entity& person) {
  return characters_.StoreAlive(person);
}

bool Hive::StoreCharacterDead(Entity& person) {
  return characters_.StoreDead(person);
}

bool Hive::RequestCharacter(const std::string& uid) {
  if (!GetCentralEconomySettings().offline) characters_.RequestCharacter(uid);
  return true;
}

bool Hive::ExportTypes() {
  if (GetCentralEconomySettings().offline) return false;
  CentralEconomy* const economy = CentralEconomy::Get();
  if (economy == nullptr) return false;
  ValuePackWriter out;
  economy->ClassHierarchy().WriteTypes(out);
  // The bytes are copied out because the writer ends with this call. True means queued, not
  // delivered.
  characters_.ExportTypes(std::vector<uint8_t>(out.Data(), out.Data() + out.Size()));
  return true;
}

bool Hive::CreateLoader(const HiveStartParams& params) {
  return startUp_.CreateLoader(params);
}

HiveDBLoader* Hive::BackEndLoader() const {
  // Null for an offline loader as well as for none, which is how the other methods tell whether
  // there is a back end to ask.
  return dynamic_cast<HiveDBLoader*>(startUp_.Loader());
}

const HiveStatus* Hive::GetStatus() const {
  const HiveDBLoader* const loader = BackEndLoader();
  return loader == nullptr ? nullptr : &loader->Status();
}

bool Hive::Sync() {
  if (GetCentralEconomySettings().offline) return true;
  HiveDBLoader* const loader = BackEndLoader();
  if (loader == nullptr) return false;
  // The future stays valid from the launch until UseArrivedAnswers takes its answer, so an answer
  // that arrived but is not yet used also holds back a new request. True means a request is open,
  // not that it succeeded.
  if (syncInFlight_.valid()) return true;
  // Both requests are prepared in the captures, on the calling thread. The worker sees only these
  // captured values and never touches the loader, which may be replaced meanwhile.
  syncInFlight_ = std::async(
      std::launch::async, [sync = loader->PrepareSync(), status = loader->PrepareStatus()] {
        // Braces evaluate from left to right, so the status query goes out after the sync has its
        // answer.
        return std::pair{SendPreparedRequest(sync), SendPreparedRequest(status)};
      });
  return true;
}

bool Hive::ReadTypes() {
  LogWithFlags(1, "Reading types from hive...");
  HiveDBLoader* const loader = BackEndLoader();
  if (loader == nullptr) {
    // Without a back end loader the types are loaded within this call and the result is final;
    // online, true only says that a request is open.
    HiveLoader* const offline = startUp_.Loader();
    return offline != nullptr && offline->LoadTypes();
  }
  if (typesInFlight_.valid()) return true;
  typesInFlight_ = std::async(
      std::launch::async, [types = loader->PrepareTypes()] { return SendPreparedRequest(types); });
  return true;
}

namespace {
template <typename T>
bool Arrived(const std::future<T>& future) {
  // A wait of zero seconds polls without blocking the tick. valid() must come first: waiting on an
  // empty future is undefined.
  return future.valid() && future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}
}  // namespace

void Hive::UseArrivedAnswers() {
  if (Arrived(syncInFlight_)) {
    // get() empties the future, which lets the next Sync send again. The answer is taken even if
    // the back end loader is gone, and is then dropped.
    const auto [sync, status] = syncInFlight_.get();
    // The status is applied only after its sync was accepted.
    if (HiveDBLoader* const loader = BackEndLoader();
        loader != nullptr && loader->ApplySync(sync)) {
      loader->ApplyStatus(status);
    }
  }
  if (Arrived(typesInFlight_)) {
    const HiveAnswer types = typesInFlight_.get();
    if (HiveDBLoader* const loader = BackEndLoader()) {
      if (!loader->ApplyTypes(types)) {
        // A rejected types answer also starts no import.
        LogWithFlags(1, "  Load [0] failed...");
      } else if (!importInFlight_.valid()) {
        // importCount_ belongs to the import in flight until ApplyImport reads it, so no second
        // import is prepared over it. An empty result means there is nothing to send.
        if (std::optional<HivePreparedRequest> import = loader->PrepareImport(importCount_)) {
          importInFlight_ = std::async(std::launch::async, [request = std::move(*import)] {
            return SendPreparedRequest(request);
          });
        }
      }
    }
  }
  if (Arrived(importInFlight_)) {
    const HiveAnswer import = importInFlight_.get();
    if (HiveDBLoader* const loader = BackEndLoader()) {
      if (!loader->ApplyImport(import, importCount_)) LogWithFlags(1, "  Load [0] failed...");
    }
  }
}

// Waiting leaves the futures valid, so the answers are applied at the next TickEvents. A types
// answer applied there can start an import that this wait did not cover.
void Hive::WaitForRequests() {
  if (syncInFlight_.valid()) syncInFlight_.wait();
  if (typesInFlight_.valid()) typesInFlight_.wait();
  if (importInFlight_.valid()) importInFlight_.wait();
}

void Hive::TickEvents(float step) {
  UseArrivedAnswers();
  events_.TickEvents(step, !GetCentralEconomySettings().offline);
}

bool Hive::AddEvent(int32_t type, const std::string& text, float seconds) {
  return events_.AddEvent(type, text, seconds) != nullptr;
}

Hive& GetHive() {
  static Hive hive;
  return hive;
}

void InitializeHttpTransport() {
  // The static's initialiser runs on the first call only, so calling again does not set libcurl up
  // twice.
  static const bool initialized = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
  (void)initialized;
}
