/*
 * Builds the telemetry client's settings record from fixed values, with only the local switch and
 * file path supplied by the caller. Fields not assigned here keep the defaults of the struct, and
 * the batch values are filled in even though that service is off.
 */
#include "services/statistics/interface/statistics_settings.h"

namespace StatisticsLib {

StatisticsSettings TelemetryClientSettings(bool localEnabled, const std::string& localFilePath) {
  StatisticsSettings settings;
  // An empty function and not a missing one: calling an unset std::function throws, while this one
  // can be called at no cost.
  settings.logSink = [](uint32_t, const char*) {};
  settings.logMask = 17;
  settings.localEnabled = localEnabled;
  settings.localFilePath = localFilePath;

  settings.batchEnabled = false;
  settings.batchPlatform = "PC_CLIENT";
  settings.batchContentTypeHeader = "Content-Type: application/json";
  settings.batchMaxGroupEvents = 10;
  settings.batchMaxEventAge = 10;
  settings.batchAttempts = 5;
  settings.batchConnectTimeout = 60;
  settings.batchRequestTimeout = 60;
  settings.batchShutdownSendTime = 60;
  settings.batchPoolSize = 1;
  settings.batchQueueLimit = 500;

  settings.directEnabled = true;
  settings.directContentTypeHeader = "Content-Type: application/json";
  settings.userIdNameKey = "id_user";
  settings.sessionNameKey = "id_session";
  settings.EventNameKey = "name_event";
  settings.directAttempts = 5;
  settings.directConnectTimeout = 60;
  settings.directRequestTimeout = 60;
  settings.directShutdownSendTime = 60;
  settings.directPoolSize = 1;
  settings.directQueueLimit = 500;
  return settings;
}

}  // namespace StatisticsLib
