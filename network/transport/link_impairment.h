#pragma once
// What a link does to the datagrams it carries: seeded loss, duplication and
// reordering, a delay with jitter, and a bandwidth cap in front of a finite
// drop-tail queue. Shared by the simulated link and the impaired socket.

#include <cstddef>
#include <cstdint>

#include "network/transport/net_random.h"

struct LinkSettings {
  double lossRate = 0.0;
  double duplicateRate = 0.0;
  // A reordered datagram is held back by reorderDelay on top of its delay,
  // so that later ones overtake it.
  double reorderRate = 0.0;
  uint64_t reorderDelay = 20000;
  uint64_t delay = 0;   // microseconds
  uint64_t jitter = 0;  // up to this much more, uniformly
  // Bytes per second on the wire (datagram plus 28 bytes of IP and UDP);
  // 0 for no limit.
  uint64_t bandwidth = 0;
  // Bytes the queue in front of the bandwidth cap holds; a datagram that
  // does not fit is dropped.
  size_t queueLimit = 64 * 1024;
};

struct LinkCounters {
  uint64_t offered = 0;
  uint64_t lost = 0;
  uint64_t queueDrops = 0;
  uint64_t duplicated = 0;
  uint64_t reordered = 0;
};

class LinkImpairment {
 public:
  static constexpr size_t kWireOverhead = 28;

  LinkImpairment(const LinkSettings& settings, uint32_t seed);

  // Decides the fate of one datagram offered at `now`: fills `arrivals` with
  // 0, 1 or 2 arrival times and returns how many.
  int Admit(size_t size, uint64_t now, uint64_t arrivals[2]);

  const LinkSettings& Settings() const { return settings_; }
  // A new bandwidth cap for the datagrams offered from now on.
  void SetBandwidth(uint64_t bytesPerSecond) { settings_.bandwidth = bytesPerSecond; }
  const LinkCounters& Counters() const { return counters_; }

 private:
  uint64_t ArrivalAfter(uint64_t departure);

  LinkSettings settings_;
  SeededNetRandom random_;
  LinkCounters counters_;
  // When the bandwidth cap has finished with everything accepted so far.
  uint64_t linkFreeAt_ = 0;
};
