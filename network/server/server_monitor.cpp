/*
 * Measures rates between two moments and packs them with the other values as bytes. SetInterval
 * notes the totals and the due time; Step counts a frame per call and, once due, divides by the
 * time really elapsed. Step doesn't rearm, so without a new SetInterval later calls keep returning
 * content.
 */
#include "network/server/server_monitor.h"

#include <bit>
#include <cmath>

namespace {

void PutInt(std::vector<uint8_t>& out, uint32_t value) {
  // Lowest byte first on any host: 0x01020304 goes out as 04 03 02 01.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutFloat(std::vector<uint8_t>& out, float value) {
  PutInt(out, std::bit_cast<uint32_t>(value));
}

}  // namespace

void ServerMonitor::SetInterval(float seconds, uint64_t now, const Totals& traffic, int32_t players,
                                int32_t aiCount) {
  interval_ = seconds > 0.0f ? seconds : 0.0f;
  frames_ = 0;
  base_ = traffic;
  players_ = players;
  aiCount_ = aiCount;
  next_ = interval_ > 0.0f ? static_cast<int64_t>(now) + std::lround(interval_ * 1000.0f) : -1;
}

std::optional<std::vector<uint8_t>> ServerMonitor::Step(uint64_t now, const Totals& traffic,
                                                        const Snapshot& snapshot) {
  ++frames_;
  if (next_ < 0 || static_cast<int64_t>(now) < next_) return std::nullopt;
  // The lateness plus the interval is the time elapsed. An interval of 10 s reported 500 ms late
  // gives 1 / 10.5, so 525 frames read as 50 per second.
  const double x = 1.0 / (double(static_cast<int64_t>(now) - next_) * 0.001 + interval_);
  // A total that went back (its counters were cleared) counts from zero.
  const uint64_t received = traffic.receivedBytes >= base_.receivedBytes
                                ? traffic.receivedBytes - base_.receivedBytes
                                : traffic.receivedBytes;
  const uint64_t sent = traffic.sentBytes >= base_.sentBytes ? traffic.sentBytes - base_.sentBytes
                                                             : traffic.sentBytes;
  std::vector<uint8_t> content;
  PutFloat(content, static_cast<float>(double(frames_) * x));
  PutInt(content, static_cast<uint32_t>(snapshot.usedMemory));
  PutFloat(content, static_cast<float>(double(received) * x));
  PutFloat(content, static_cast<float>(double(sent) * x));
  PutInt(content, static_cast<uint32_t>(players_));
  PutInt(content, static_cast<uint32_t>(aiCount_));
  PutInt(content, static_cast<uint32_t>(snapshot.guaranteedQueueBytes));
  PutInt(content, static_cast<uint32_t>(snapshot.nonGuaranteedQueueBytes));
  return content;
}
