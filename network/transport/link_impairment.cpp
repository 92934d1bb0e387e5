/*
 * Turns one offered datagram into zero, one or two arrival times. Admit draws loss and
 * duplication, passes the datagram through the bandwidth cap, then has ArrivalAfter add delay,
 * jitter and reordering for each copy. The random sequence, the counters and linkFreeAt_ carry
 * over between calls.
 */
#include "network/transport/link_impairment.h"

#include <algorithm>

LinkImpairment::LinkImpairment(const LinkSettings& settings, uint32_t seed)
    : settings_(settings), random_(seed) {}

uint64_t LinkImpairment::ArrivalAfter(uint64_t departure) {
  uint64_t arrival = departure + settings_.delay;
  if (settings_.jitter > 0) arrival += random_.NextU32() % (settings_.jitter + 1);
  if (settings_.reorderRate > 0 && random_.NextUnit() < settings_.reorderRate) {
    arrival += settings_.reorderDelay;
    ++counters_.reordered;
  }
  return arrival;
}

int LinkImpairment::Admit(size_t size, uint64_t now, uint64_t arrivals[2]) {
  ++counters_.offered;
  // Every draw is made whatever the outcome, so that one datagram's fate does
  // not shift the random sequence of the next.
  const bool lost = random_.NextUnit() < settings_.lossRate;
  const bool duplicated = random_.NextUnit() < settings_.duplicateRate;
  uint64_t departure = now;
  if (settings_.bandwidth > 0) {
    const uint64_t start = std::max(now, linkFreeAt_);
    // Waiting time converted back to bytes: 500 microseconds at 1000000 bytes per second is 500
    // bytes still queued.
    const uint64_t backlogBytes = (start - now) * settings_.bandwidth / 1000000;
    if (backlogBytes + size + kWireOverhead > settings_.queueLimit) {
      ++counters_.queueDrops;
      return 0;
    }
    linkFreeAt_ = start + (size + kWireOverhead) * 1000000 / settings_.bandwidth;
    departure = linkFreeAt_;
  }
  // Tested after the cap, so a lost datagram has still used wire time.
  if (lost) {
    ++counters_.lost;
    return 0;
  }
  arrivals[0] = ArrivalAfter(departure);
  if (!duplicated) return 1;
  ++counters_.duplicated;
  arrivals[1] = ArrivalAfter(departure);
  return 2;
}
