/*
 * Adds up connection and camera times and turns them, with facts about the process, into the
 * "appClosed" event. BeginConnection opens both periods, SwitchCamera closes one camera period and
 * opens the next, and EndConnection closes both. The totals are never cleared, so a further
 * connection adds to them.
 */
#include "services/telemetry/statistics_usage.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "core/clock.h"

void StatisticsUsageCounters::BeginConnection(uint32_t nowMs) {
  connectStart_ = nowMs;
  cameraStart_ = nowMs;
}

void StatisticsUsageCounters::SwitchCamera(bool toFirstPerson, uint32_t nowMs) {
  // Unsigned arithmetic: a period spanning the timer's wrap still counts right.
  (toFirstPerson ? thirdPersonTime_ : firstPersonTime_) += nowMs - cameraStart_;
  ++cameraToggles_;
  // The new period starts where the old one ended, so no time is lost. Beginning at 1000,
  // switching to first person at 4000 and ending at 9000 gives 3000 third person, 5000 first
  // person and 8000 connected.
  cameraStart_ = nowMs;
}

void StatisticsUsageCounters::EndConnection(bool inFirstPerson, uint32_t nowMs) {
  (inFirstPerson ? firstPersonTime_ : thirdPersonTime_) += nowMs - cameraStart_;
  connectedTime_ += nowMs - connectStart_;
  connectStart_ = 0;
}

StatisticsUsageCounters& TheStatisticsUsageCounters() {
  static StatisticsUsageCounters counters;
  return counters;
}

std::optional<std::string> FileCreationDate(const std::string& path) {
  struct statx facts {};
  // statx can succeed without a birth time; only the returned mask tells whether the field was
  // filled.
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &facts) != 0 || (facts.stx_mask & STATX_BTIME) == 0) {
    return std::nullopt;
  }
  const time_t born = static_cast<time_t>(facts.stx_btime.tv_sec);
  std::tm local{};
  if (::localtime_r(&born, &local) == nullptr) return std::nullopt;
  char text[128];
  if (std::strftime(text, sizeof text, "%Y-%m-%d", &local) == 0) return std::nullopt;
  return std::string(text);
}

AppClosedFacts CurrentAppClosedFacts() {
  AppClosedFacts facts;
  // This path is a link to the running executable, and statx with no flags follows it.
  facts.installDate = FileCreationDate("/proc/self/exe");
  facts.sessionSeconds = static_cast<uint32_t>(GetPerformanceTime(1000) / 1000);
  return facts;
}

StatisticsLib::StatItemEvent MakeAppClosedEvent(const StatisticsUsageCounters& counters,
                                                const AppClosedFacts& facts) {
  StatisticsLib::StatItemEvent event("appClosed");
  if (facts.installDate) event.AddTextItem("date_install", facts.installDate->c_str(), true);
  event.AddTextItem("code_country", facts.country.c_str(), false);
  event.AddIntItem("num_version", facts.version);
  // Each item is cut on its own, so sums can differ: two camera times of 1999 are sent as 1 and 1,
  // their 3998 connected as 3. The largest result, 4294967, fits an int32_t.
  const auto seconds = [](uint32_t ms) { return static_cast<int32_t>(ms / 1000); };
  event.AddIntItem("amt_time_session", static_cast<int32_t>(facts.sessionSeconds));
  event.AddIntItem("amt_time_connected", seconds(counters.ConnectedTime()));
  event.AddIntItem("amt_time_camera_1pv", seconds(counters.FirstPersonTime()));
  event.AddIntItem("amt_time_camera_3pv", seconds(counters.ThirdPersonTime()));
  event.AddIntItem("cnt_toggle_camera", static_cast<int32_t>(counters.CameraToggles()));
  return event;
}
