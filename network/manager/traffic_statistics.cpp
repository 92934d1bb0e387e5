/*
 * Turns running per-type message counters into differences between calls, writes a time line to
 * the log once per arming, and grades and loads the connection indicator.
 * TrafficStatistics::Update subtracts the table kept from its previous call and passes each
 * difference to a callback, whose signature ReportTrafficToProfiler fits. NetLog and ArmNetLog
 * work together through one atomic flag. The two indicator functions keep no state between calls.
 */
#include "network/manager/traffic_statistics.h"

#include <atomic>
#include <cstdio>

#include "config/param_class.h"
#include "config/param_entry_ptr.h"
#include "core/profiler/profiler.h"
#include "network/formats/network_message_registry.h"
#include "network/messages/network_object.h"

namespace {

struct TrafficSums {
  double bytesSent = 0;
  double sent = 0;
  double bytesReceived = 0;
  double received = 0;
};

int64_t MessagesSent(const TypeTrafficCounters& row) {
  return row.sentUrgent + row.sentGuaranteed + row.sentOther;
}

// Sums in double so that the subtraction in Update happens before the narrowing to float. A float
// holds every whole number only up to 16777216, so small differences between large totals would
// otherwise be lost.
TrafficSums Sum(const std::vector<TypeTrafficCounters>& rows) {
  TrafficSums sums;
  for (const TypeTrafficCounters& row : rows) {
    sums.bytesSent += static_cast<double>(row.bytesSent);
    sums.sent += static_cast<double>(MessagesSent(row));
    sums.bytesReceived += static_cast<double>(row.bytesReceived);
    sums.received += static_cast<double>(row.received);
  }
  return sums;
}

// A std::string must not be built from a null pointer, so a type without a name yields empty text.
const char* TypeName(int32_t type) {
  const char* name = GetNetworkMessageTypeName(type);
  return name != nullptr ? name : "";
}

// Starts armed, so the first NetLog writes its line even before ArmNetLog has been called.
std::atomic<bool> gNetLogArmed{true};

}  // namespace

void TrafficStatistics::Update(const std::vector<TypeTrafficCounters>* counters,
                               const Report& report) {
  // The snapshot stays as it was, so the next call with a table reports everything since the last
  // table seen.
  if (counters == nullptr) return;
  const TrafficSums now = Sum(*counters);
  // On the first call the snapshot is empty and sums to zero, so the totals reported are the full
  // counts so far.
  const TrafficSums before = Sum(snapshot_);
  report("total sent B", static_cast<float>(now.bytesSent - before.bytesSent), nullptr);
  report("total sent count", static_cast<float>(now.sent - before.sent), nullptr);
  report("total recv B", static_cast<float>(now.bytesReceived - before.bytesReceived), nullptr);
  report("total recv count", static_cast<float>(now.received - before.received), nullptr);
  for (const TypeTrafficCounters& row : *counters) {
    const std::string name = TypeName(row.type);
    // Rows meet by their type's name; the last match wins.
    TypeTrafficCounters last;
    for (const TypeTrafficCounters& old : snapshot_) {
      if (name == TypeName(old.type)) last = old;
    }
    // The underscores give the four counters of one type distinct names, while the parent argument
    // files each under its total.
    report(name, static_cast<float>(row.bytesSent - last.bytesSent), "total sent B");
    report("_" + name, static_cast<float>(MessagesSent(row) - MessagesSent(last)),
           "total sent count");
    report("__" + name, static_cast<float>(row.bytesReceived - last.bytesReceived), "total recv B");
    report("___" + name, static_cast<float>(row.received - last.received), "total recv count");
  }
  // Replaced only after the loop, because every row is compared with the old table.
  snapshot_ = *counters;
}

void ReportTrafficToProfiler(const std::string& name, float value, const char* parent) {
  ProfilerCounter(TheProfiler(), name.c_str(), value, parent, true);
}

void NetLog(const char* format, ...) {
  static_cast<void>(format);
  // The exchange reads and clears the flag in one atomic step, so of several threads calling after
  // one arming, just one writes the line.
  if (!gNetLogArmed.exchange(false)) return;
  const double seconds = static_cast<double>(CurrentNetworkGameClock().NowMs()) / 1000.0;
  LstF("Network simulation, time = %.3f", seconds);
}

void ArmNetLog() {
  gNetLogArmed.store(true);
}

// The limits are exclusive: a loss of exactly 10 is level 1 and exactly 5 is level 0, and a ping
// of 20000 is level 1.
ConnectionQuality JudgeConnectionQuality(bool hasRemoteObjects, bool serverInProcess,
                                         float packetLoss, int32_t ping, float desync) {
  ConnectionQuality quality;
  if (!hasRemoteObjects || serverInProcess) return quality;
  if (packetLoss > 10.0f) {
    quality.lossLevel = 2;
  } else if (packetLoss > 5.0f) {
    quality.lossLevel = 1;
  }
  if (ping > 20000) {
    quality.pingLevel = 2;
  } else if (ping > 2000) {
    quality.pingLevel = 1;
  }
  quality.badConnection = desync > 5.0f;
  return quality;
}

std::optional<ConnectionIndicator> LoadConnectionIndicator(const ParamClass& resources,
                                                           const char* className) {
  const ParamEntryPtr found = resources.FindEntry(className);
  if (!found || !found->IsClass()) return std::nullopt;
  // A missing number reads as zero and a missing text as empty, so an incomplete class still
  // yields an indicator.
  const auto number = [&found](const char* name) {
    const ParamEntryPtr entry = found->FindEntry(name);
    return entry ? entry->GetFloat() : 0.0f;
  };
  const auto text = [&found](const char* name) {
    const ParamEntryPtr entry = found->FindEntry(name);
    return entry ? std::string(entry->GetValueString().CStr()) : std::string();
  };
  ConnectionIndicator indicator;
  indicator.x = number("x");
  indicator.y = number("y");
  indicator.w = number("w");
  indicator.h = number("h");
  indicator.qualityPoor = text("textureConnectionQualityPoor");
  indicator.qualityBad = text("textureConnectionQualityBad");
  // The desync textures are taken as a pair: with only textureDesyncLow present, both fall back to
  // the quality textures.
  if (found->FindEntry("textureDesyncLow") && found->FindEntry("textureDesyncHigh")) {
    indicator.desyncLow = text("textureDesyncLow");
    indicator.desyncHigh = text("textureDesyncHigh");
  } else {
    indicator.desyncLow = indicator.qualityPoor;
    indicator.desyncHigh = indicator.qualityBad;
  }
  return indicator;
}
