#pragma once
// The statistics library's one settings record: where its log lines go,
// which services it creates and how each of them reaches its endpoint. The
// services copy what they need when they are made and keep no reference.

#include <cstdint>
#include <functional>
#include <string>

namespace StatisticsLib {

// Receives the library's log lines with their level (StatsLogLevel).
using StatsLogSink = std::function<void(uint32_t level, const char* text)>;

// The target-service bits of an event; a new event has every bit set.
enum StatsServiceMask : uint32_t {
  ServiceBatch = 1,
  ServiceDirect = 2,
};

struct StatisticsSettings {
  StatsLogSink logSink;
  uint32_t logMask = 0;

  bool localEnabled = false;
  std::string localFilePath;

  // Events grouped and posted to a collect URL, signed with the hash key.
  bool batchEnabled = false;
  // Secret: never written into a log line. Empty disables the hash.
  std::string hashKey;
  std::string batchCollectUrl;
  std::string batchPlatform;
  std::string batchContentTypeHeader;
  int32_t batchMaxGroupEvents = 0;
  int32_t batchMaxEventAge = 0;
  int32_t batchAttempts = 0;
  uint32_t batchConnectTimeout = 0;
  uint32_t batchRequestTimeout = 0;
  int32_t batchShutdownSendTime = 0;
  int32_t batchPoolSize = 0;
  uint64_t batchQueueLimit = 0;

  // One flat event per post, with the write key's header.
  bool directEnabled = false;
  // Secret: the whole header line; never written into a log line.
  std::string directWriteKeyHeader;
  std::string directUrl;
  std::string directContentTypeHeader;
  std::string userIdNameKey;
  std::string sessionNameKey;
  std::string EventNameKey;
  int32_t directAttempts = 0;
  uint32_t directConnectTimeout = 0;
  uint32_t directRequestTimeout = 0;
  int32_t directShutdownSendTime = 0;
  int32_t directPoolSize = 0;
  uint64_t directQueueLimit = 0;
};

// What the telemetry client stores: a sink that discards everything, mask
// 17, the direct service on and the batch service off. The write key's
// header and the direct URL are left for the telemetry client to give.
StatisticsSettings TelemetryClientSettings(bool localEnabled, const std::string& localFilePath);

}  // namespace StatisticsLib
