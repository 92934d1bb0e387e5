#include "persistence/hive.h"

#include <utility>

#include "app/command_line.h"
#include "app/freeze_watchdog.h"
#include "economy/central_economy_settings.h"
#include "economy/economy_startup_steps.h"
#include "economy/log_with_flags.h"
#include "persistence/hive_db_loader.h"
#include "persistence/termination_countdown.h"
#include "platform/thread.h"

namespace {

// The JSON request of the autotest export.
bool PostAutotest(const HiveRestClient* client, const std::string& json) {
  if (client == nullptr) return false;
  const CentralEconomySettings& settings = GetCentralEconomySettings();
  std::string answer;
  const int status = SendHiveJsonRequest(
      HiveMethod::kPost, answer, client->BuildUrl(HiveUrlKind::kIntern, "autotest"), {},
      HiveRequestSettings{settings.shard.Text(), settings.backend.debugLogFlags}, json);
  return status < 400;
}

}  // namespace

Hive::Hive()
    : startUp_(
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

Hive::~Hive() = default;

std::unique_ptr<HiveLoader> Hive::MakeBackEndLoader(const HiveStartParams& params) {
  if (restClient_ == nullptr) restClient_ = std::make_unique<HiveRestClient>();
  auto loader = std::make_unique<HiveDBLoader>(
      *restClient_, HiveDBLoaderHost{[this](int32_t seconds) {
                                       if (pause_) pause_(seconds);
                                     },
                                     [this](const HiveStatus& status) {
                                       if (broadcast_) broadcast_(status);
                                     },
                                     [] { ServerTerminationCountdown(); }});
  if (!params.host.empty()) {
    restClient_->SetHost(params.host, true);
  } else if (!loader->LoadHost(params.retryCount)) {
    GetCentralEconomySettings().persistenceFailed = true;
  }
  return loader;
}

bool Hive::StartUp(const HiveStartParams& params) {
  return startUp_.StartUp(params);
}

bool Hive::CreateLoader(const HiveStartParams& params) {
  return startUp_.CreateLoader(params);
}

HiveDBLoader* Hive::BackEndLoader() const {
  return dynamic_cast<HiveDBLoader*>(startUp_.Loader());
}

const HiveStatus* Hive::GetStatus() const {
  const HiveDBLoader* const loader = BackEndLoader();
  return loader == nullptr ? nullptr : &loader->Status();
}

bool Hive::Sync() {
  if (GetCentralEconomySettings().offline) return true;
  HiveDBLoader* const loader = BackEndLoader();
  if (loader == nullptr || !loader->Sync()) return false;
  loader->RefreshStatus();
  return true;
}

bool Hive::ReadTypes() {
  LogWithFlags(1, "Reading types from hive...");
  HiveLoader* const loader = startUp_.Loader();
  return loader != nullptr && loader->LoadTypes();
}

void Hive::TickEvents(float step) {
  events_.TickEvents(step, !GetCentralEconomySettings().offline);
}

bool Hive::AddEvent(int32_t type, const std::string& text, float seconds) {
  return events_.AddEvent(type, text, seconds) != nullptr;
}

Hive& GetHive() {
  static Hive hive;
  return hive;
}
