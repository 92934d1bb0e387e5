#pragma once
// Received messages dropped before they reach a dispatcher, counted by
// reason. A decoding failure drops the rest of its packet; the receive
// paths of the network components report each drop here, and the counts
// and report lines go to the transport's drop counters.

#include <cstdint>

#include "network/formats/network_message_codec.h"
#include "network/transport/net_drop_counters.h"

enum class NetworkMessageDropReason : uint8_t {
  // A type without a registered format.
  MissingFormat,
  ChangeMask,
  Truncated,
  BadItem,
  // A difference for an object of which the receiver holds no earlier
  // message of the class: completing it from defaults would move the
  // object to the origin or reset its state.
  MissingBase,
  // A message body whose record its transfer refused (an item beyond the
  // body's limits, or a nested record that could not be moved).
  BodyRefused,
};

// The reason as the report lines and the per-reason totals name it.
const char* NetworkMessageDropReasonText(NetworkMessageDropReason reason);
// The drop reason of a decoding failure; BadItem for None.
NetworkMessageDropReason DropReasonOf(NetworkDecodeFailure failure);

// Where a receive path reports its drops.
class NetworkMessageDropSink {
 public:
  virtual ~NetworkMessageDropSink() = default;
  virtual void Count(const DropSource& source, NetworkMessageDropReason reason) = 0;
};

// Counts into the transport's drop counters, under the reason's text.
class NetworkMessageDropCounters final : public NetworkMessageDropSink {
 public:
  explicit NetworkMessageDropCounters(NetDropCounters& counters) : counters_(counters) {}
  void Count(const DropSource& source, NetworkMessageDropReason reason) override;

 private:
  NetDropCounters& counters_;
};
