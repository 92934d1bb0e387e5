#pragma once
// The usage counters a game client gathers for its "appClosed" event, and
// that event's items. The dedicated server moves no counter and never sends
// the event.

#include <cstdint>
#include <optional>
#include <string>

#include "core/program_version.h"
#include "services/statistics/interface/stat_item_event.h"

// Milliseconds unless said otherwise; unsigned 32-bit as sent.
class StatisticsUsageCounters {
 public:
  // The client began its game: the connection and the camera period start.
  void BeginConnection(uint32_t nowMs);
  // The camera switched: the time of the period that ended goes to the
  // camera that was in use.
  void SwitchCamera(bool toFirstPerson, uint32_t nowMs);
  // The session ended while `inFirstPerson` was the camera.
  void EndConnection(bool inFirstPerson, uint32_t nowMs);

  uint32_t ConnectedTime() const { return connectedTime_; }
  uint32_t FirstPersonTime() const { return firstPersonTime_; }
  uint32_t ThirdPersonTime() const { return thirdPersonTime_; }
  uint32_t CameraToggles() const { return cameraToggles_; }

 private:
  uint32_t connectedTime_ = 0;
  uint32_t firstPersonTime_ = 0;
  uint32_t thirdPersonTime_ = 0;
  uint32_t cameraToggles_ = 0;
  uint32_t connectStart_ = 0;
  uint32_t cameraStart_ = 0;
};

// The process's counters.
StatisticsUsageCounters& TheStatisticsUsageCounters();

struct AppClosedFacts {
  // "%Y-%m-%d" of the executable's creation, local time; none when unreadable.
  std::optional<std::string> installDate;
  std::string country = "unknown";
  int32_t version = kProgramVersionNumber;
  uint32_t sessionSeconds = 0;
};

// This process's facts: its executable's date, its version and the whole
// seconds since the program clock started.
AppClosedFacts CurrentAppClosedFacts();

// The creation date of the file at `path` ("%Y-%m-%d", local time), read
// from its birth time; none when the file system does not keep one.
std::optional<std::string> FileCreationDate(const std::string& path);

StatisticsLib::StatItemEvent MakeAppClosedEvent(const StatisticsUsageCounters& counters,
                                                const AppClosedFacts& facts);
