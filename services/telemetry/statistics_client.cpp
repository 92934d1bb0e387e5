/*
 * Joins the statistics library to the program in two stages: the constructor turns the target into
 * settings and creates the api, and Init adds the user id and the user file. The enabled state
 * lives in the user file, so until Init has run IsEnabled is false and SendEvent lets only forced
 * events through.
 */
#include "services/telemetry/statistics_client.h"

#include "app/user_folders.h"
#include "services/statistics/stats_api/statistics_api.h"
#include "services/statistics/stats_services/batch/stats_service_batch.h"
#include "services/statistics/stats_services/direct/stats_service_direct.h"

StatisticsLib::StatisticsSettings TelemetrySettings(bool localLogOption, const TelemetryTarget& target) {
  StatisticsLib::StatisticsSettings settings = StatisticsLib::TelemetryClientSettings(
      localLogOption, localLogOption ? MakeTimeStampedFileName("statsEvents", "txt", true) : std::string());
  settings.batchEnabled = false;
  // With an empty URL neither hosted service is switched on.
  settings.directEnabled = !target.postbackUrl.empty();
  settings.directUrl = target.postbackUrl;
  settings.directWriteKeyHeader = target.writeKeyHeader;
  settings.directShutdownSendTime = kServerStatsShutdownSendTime;
  return settings;
}

StatisticsClient::StatisticsClient(bool firstOption, bool localLogOption, const TelemetryTarget& target)
    : firstOption_(firstOption), settings_(TelemetrySettings(localLogOption, target)) {
  localLogPath_ = settings_.localFilePath;
  StatisticsLib::StatsServiceFactories factories;
  factories.batch = StatisticsLib::BatchServiceFactory();
  factories.direct = StatisticsLib::DirectServiceFactory();
  api_ = StatisticsLib::CreateStatisticsAPI(settings_, factories);
}

// The api goes first, while the settings it was made from still live: its
// services post what they hold within their shutdown time.
StatisticsClient::~StatisticsClient() { api_.reset(); }

void StatisticsClient::Init(bool fileAccess, const StatisticsMachine& machine) {
  userId_ = MakeStatisticsUserId(machine);
  // Comes before CheckNewPlayer, so that the api has the user id when "newPlayer" is sent.
  api_->InitIdManager(userId_, "");
  userFile_ = std::make_unique<StatisticsUserFile>(userId_, fileAccess, machine.profileFolder);
  if (fileAccess) CheckNewPlayer();
}

bool StatisticsClient::IsEnabled() const { return userFile_ != nullptr && userFile_->IsEnabled(); }

bool StatisticsClient::SendEvent(const StatisticsLib::StatItemEvent& event, bool forced) {
  if (api_ == nullptr) return false;
  if (!forced && !IsEnabled()) return false;
  return api_->SendEvent(event);
}

bool StatisticsClient::SetEnabled(bool on) {
  if (userFile_ == nullptr) return false;
  // Read before the state changes, because only the step from on to off is reported; switching off
  // a second time sends nothing.
  const bool wasEnabled = userFile_->IsEnabled();
  if (!userFile_->SetEnabled(on, 2)) return false;
  // SendEvent without force would refuse here, as the state is already off.
  if (wasEnabled && !on) SendNamedEvent("statisticsDisabled");
  return true;
}

void StatisticsClient::CheckNewPlayer() {
  if (userFile_ == nullptr || !userFile_->IsNewUser()) return;
  SendNamedEvent("newPlayer");
  // Saved whether or not the event went out, since SendNamedEvent gives no result.
  userFile_->Save();
}

void StatisticsClient::SendNamedEvent(const char* name) {
  const StatisticsLib::StatItemEvent event(name);
  // Sent whatever the enabled state: the switch-off itself is reported.
  if (api_ != nullptr) api_->SendEvent(event);
}
