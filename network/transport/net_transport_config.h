#pragma once
// Every tunable of the UDP transport in one flat record of 49 four-byte
// values, filled from the configuration class "sockets" and copied into the
// process-wide tunables that peers and channels read when they use them.

#include <cstdint>

class ParamEntry;

struct NetTransportConfig {
  float winsockVersion = 1.1f;
  int32_t rcvBufSize = 65535;
  int32_t maxPacketSize = 1400;
  int32_t dropGap = 90;
  int32_t ackTimeoutA = 3;
  int32_t ackTimeoutB = 400000;
  int32_t ackRedundancy = 2;
  int32_t initBandwidth = 32000;
  int32_t minBandwidth = 8000;
  int32_t maxBandwidth = 2000000;
  int32_t minActivity = 400;
  int32_t initLatency = 0;
  int32_t minLatencyUpdate = 6000000;
  float minLatencyMul = 1.04f;
  float minLatencyAdd = 1000.0f;
  float goodAckBandFade = 0.98f;
  int32_t outWindow = 3000000;
  int32_t ackWindow = 3000000;
  int32_t maxChannelBitMask = 65536;
  float lostLatencyMul = 2.5f;
  float lostLatencyAdd = 150000.0f;
  int32_t maxOutputAckMask = 400;
  int32_t minAckHistory = 15;
  float maxDropouts = 0.15f;
  float midDropouts = 0.10f;
  float okDropouts = 0.05f;
  float minDropouts = 0.02f;
  float latencyOverMul = 2.2f;
  float latencyOverAdd = 30000.0f;
  float latencyWorseMul = 1.8f;
  float latencyWorseAdd = 20000.0f;
  float latencyOkMul = 1.4f;
  float latencyOkAdd = 10000.0f;
  float latencyBestMul = 1.1f;
  float latencyBestAdd = 3000.0f;
  float maxBandOverGood = 1.4f;
  float safeMaxBandOverGood = 1.2f;
  // Six (factor, addend) pairs, one per bandwidth level from -2 to 3.
  float grow[12] = {0.9f, 20.0f, 0.98f, 10.0f, 1.0f, 0.0f, 1.02f, 20.0f, 1.1f, 40.0f, 1.3f, 50.0f};

  // Defaults, then every key the entry's class "sockets" holds, each kept
  // within the range the transport can work with (a value outside it is
  // replaced by the nearest allowed one and reported).
  static void Load(NetTransportConfig& out, const ParamEntry& entry);
  // Makes the record the process-wide tunables.
  static void Apply(const NetTransportConfig& config);

  // The largest body one datagram carries.
  int32_t MaxDataSize() const { return maxPacketSize - 52; }

  friend bool operator==(const NetTransportConfig&, const NetTransportConfig&) = default;
};

static_assert(sizeof(NetTransportConfig) == 196, "49 four-byte values");

// A copy of the process-wide tunables; defaults until a record is applied.
// Reading takes no lock.
NetTransportConfig NetTunables();
// The current tunables' MaxDataSize(), without copying every value: asked
// for each message queued.
int32_t NetTunablesMaxDataSize();

// A reader's own copy of the process-wide tunables, read again only after
// a record was applied since: the channels consult the tunables on every
// datagram. Not shared between threads without a lock of its owner's.
class NetTunablesSnapshot {
 public:
  const NetTransportConfig& Current();

 private:
  uint64_t generation_ = 0;
  NetTransportConfig config_;
};

// The send scheduling's variant, chosen by the command line's
// "bandwidthAlg" (1 unless the start-up code sets another): with 2 a
// channel's starvation counter counts only the passes in which it had
// something to send.
void SetBandwidthAlgorithm(int algorithm);
int BandwidthAlgorithm();
