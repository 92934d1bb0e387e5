/*
 * Takes latency, bandwidth, pending and queue figures from the channel one after another and
 * prints them as one line. Times arrive in microseconds and are shown in milliseconds or seconds;
 * rates are turned into kilobits or megabits.
 */
#include "network/transport/session/session_statistics.h"

#include <cstdio>

#include "network/transport/net_channel.h"

namespace {

constexpr uint32_t kMegabitThreshold = 1179648;

// Level 0 gives 'c' and 2 gives 'e'; the signed cast lets a wrapped negative level give an earlier
// letter, -1 being 'b'.
char LevelLetter(uint32_t level) {
  return static_cast<char>('c' + static_cast<int32_t>(level));
}

}  // namespace

std::string FormatChannelStatistics(const NetChannel& channel) {
  uint32_t lastSample = 0;
  uint32_t minimum = 0;
  const uint32_t latency = channel.GetLatency(&lastSample, &minimum);
  BandwidthStats bandwidth;
  const uint32_t current = channel.GetBandwidth(&bandwidth);
  PendingStats pending;
  channel.GetPendingStats(pending);
  const ChannelQueueStats queues = channel.GetQueueStats();

  const bool megabits = current >= kMegabitThreshold;
  // 128 bytes make a kilobit and 131072 a megabit; half a unit is added to round. 1179647 shows as
  // 9216K, 1179648 as 9M.
  const uint32_t shown = megabits ? (current + 65536) >> 17 : (current + 64) >> 7;
  const double lostPercent =
      pending.trackedSerials == 0 ? 0.0 : pending.lostSerials * 100.0 / pending.trackedSerials;

  char line[256];
  // The four percent signs leave two in the returned line.
  std::snprintf(line, sizeof(line),
                "ping%4dms(%4u,%4u) BW%c%c%c%5d%cb(%4u,%4u,%4u) lost%4.1f%%%%(%3u) queue%4dB(%4d) "
                "ackWait%3u(%3.1f,%3.1f)",
                static_cast<int>(latency / 1000), lastSample / 1000, minimum / 1000,
                LevelLetter(bandwidth.growthLevel), LevelLetter(bandwidth.lossLevel),
                LevelLetter(bandwidth.latencyLevel), static_cast<int>(shown), megabits ? 'M' : 'K',
                (bandwidth.acknowledgedRate + 64) >> 7, (bandwidth.goodBandwidth + 64) >> 7,
                (bandwidth.outgoingRate + 64) >> 7, lostPercent, pending.lostSerials,
                static_cast<int>(queues.normalBytes), static_cast<int>(queues.guaranteedBytes),
                pending.unacknowledged, pending.averageAge / 1e6, pending.largestAge / 1e6);
  return line;
}
