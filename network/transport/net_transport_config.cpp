#include "network/transport/net_transport_config.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/param_array.h"
#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "core/diagnostics.h"

namespace {

constexpr size_t kWords = sizeof(NetTransportConfig) / 4;

enum class Kind { kFloat, kInt, kIntAsFloat };

struct Key {
  const char* name;
  size_t offset;
  Kind kind;
};

#define VORN_KEY(field, kind) \
  { #field, offsetof(NetTransportConfig, field), kind }
constexpr Key kKeys[] = {
    VORN_KEY(winsockVersion, Kind::kFloat),
    VORN_KEY(rcvBufSize, Kind::kInt),
    VORN_KEY(maxPacketSize, Kind::kInt),
    VORN_KEY(dropGap, Kind::kInt),
    VORN_KEY(ackTimeoutA, Kind::kInt),
    VORN_KEY(ackTimeoutB, Kind::kInt),
    VORN_KEY(ackRedundancy, Kind::kInt),
    VORN_KEY(initBandwidth, Kind::kInt),
    VORN_KEY(minBandwidth, Kind::kInt),
    VORN_KEY(maxBandwidth, Kind::kInt),
    VORN_KEY(minActivity, Kind::kInt),
    VORN_KEY(initLatency, Kind::kInt),
    VORN_KEY(minLatencyUpdate, Kind::kInt),
    VORN_KEY(minLatencyMul, Kind::kFloat),
    VORN_KEY(minLatencyAdd, Kind::kIntAsFloat),
    VORN_KEY(goodAckBandFade, Kind::kFloat),
    VORN_KEY(outWindow, Kind::kInt),
    VORN_KEY(ackWindow, Kind::kInt),
    VORN_KEY(maxChannelBitMask, Kind::kInt),
    VORN_KEY(lostLatencyMul, Kind::kFloat),
    VORN_KEY(lostLatencyAdd, Kind::kFloat),
    VORN_KEY(maxOutputAckMask, Kind::kInt),
    VORN_KEY(minAckHistory, Kind::kInt),
    VORN_KEY(maxDropouts, Kind::kFloat),
    VORN_KEY(midDropouts, Kind::kFloat),
    VORN_KEY(okDropouts, Kind::kFloat),
    VORN_KEY(minDropouts, Kind::kFloat),
    VORN_KEY(latencyOverMul, Kind::kFloat),
    VORN_KEY(latencyOverAdd, Kind::kFloat),
    VORN_KEY(latencyWorseMul, Kind::kFloat),
    VORN_KEY(latencyWorseAdd, Kind::kFloat),
    VORN_KEY(latencyOkMul, Kind::kFloat),
    VORN_KEY(latencyOkAdd, Kind::kFloat),
    VORN_KEY(latencyBestMul, Kind::kFloat),
    VORN_KEY(latencyBestAdd, Kind::kFloat),
    VORN_KEY(maxBandOverGood, Kind::kFloat),
    VORN_KEY(safeMaxBandOverGood, Kind::kFloat),
};
#undef VORN_KEY
static_assert(std::size(kKeys) == 37);

void ReportClamp(const char* key, const std::string& used) {
  LstF("sockets.%s out of range, using %s", key, used.c_str());
}

void ClampInt(int32_t& value, const char* key, int32_t low, int32_t high) {
  const int32_t clamped = std::clamp(value, low, high);
  if (clamped == value) return;
  value = clamped;
  ReportClamp(key, std::to_string(clamped));
}

std::string FloatText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
  return text;
}

// NaN fails every comparison, so it is replaced too.
void ClampFloat(float& value, const char* key, float low, float high) {
  if (value >= low && value <= high) return;
  value = value > high ? high : low;
  ReportClamp(key, FloatText(value));
}

// Keeps every value within the range that the channel's arithmetic needs:
// zero windows and ratios would divide by zero, a packet size below 528 could
// not carry the session description, and oversized bit masks cost memory per
// channel.
void ClampTunables(NetTransportConfig& c) {
  constexpr int32_t kMaxInt = INT32_MAX;
  constexpr float kHuge = 3.0e38f;
  ClampInt(c.maxPacketSize, "maxPacketSize", 576, 1472);
  ClampInt(c.ackRedundancy, "ackRedundancy", 1, 254);
  ClampInt(c.ackWindow, "ackWindow", 100000, kMaxInt);
  ClampInt(c.outWindow, "outWindow", 100000, kMaxInt);
  ClampFloat(c.maxBandOverGood, "maxBandOverGood", 1.0f, kHuge);
  ClampFloat(c.safeMaxBandOverGood, "safeMaxBandOverGood", 1.0f, kHuge);
  ClampInt(c.maxBandwidth, "maxBandwidth", 1000, kMaxInt);
  ClampInt(c.minBandwidth, "minBandwidth", 1000, c.maxBandwidth);
  ClampInt(c.initBandwidth, "initBandwidth", c.minBandwidth, c.maxBandwidth);
  const int32_t bitMask = std::clamp(c.maxChannelBitMask, 16384, 1048576) / 32 * 32;
  if (bitMask != c.maxChannelBitMask) {
    c.maxChannelBitMask = bitMask;
    ReportClamp("maxChannelBitMask", std::to_string(bitMask));
  }
  ClampInt(c.maxOutputAckMask, "maxOutputAckMask", 64, kMaxInt);
  ClampInt(c.dropGap, "dropGap", 1, kMaxInt);
  const NetTransportConfig defaults;
  bool growClamped = false;
  for (int pair = 0; pair < 6; ++pair) {
    float& factor = c.grow[2 * pair];
    if (!(factor > 0.0f && factor <= kHuge)) {
      factor = defaults.grow[2 * pair];
      growClamped = true;
    }
  }
  if (growClamped) {
    std::string used;
    for (int n = 0; n < 12; ++n) used += (n > 0 ? "," : "") + FloatText(c.grow[n]);
    ReportClamp("grow", "{" + used + "}");
  }
  ClampFloat(c.maxDropouts, "maxDropouts", 0.0f, 1.0f);
  ClampFloat(c.midDropouts, "midDropouts", 0.0f, 1.0f);
  ClampFloat(c.okDropouts, "okDropouts", 0.0f, 1.0f);
  ClampFloat(c.minDropouts, "minDropouts", 0.0f, 1.0f);
}

struct TunableWords {
  TunableWords() {
    const NetTransportConfig defaults;
    uint32_t raw[kWords];
    std::memcpy(raw, &defaults, sizeof raw);
    for (size_t n = 0; n < kWords; ++n) words[n].store(raw[n], std::memory_order_relaxed);
  }
  std::array<std::atomic<uint32_t>, kWords> words;
};

// An integer key written with a fraction takes its integer part; the
// configuration's own integer read would round it.
int32_t ReadInt(const ParamEntry& value) {
  if (!value.IsFloatValue()) return value.GetInt();
  const double read = value.GetFloat();
  if (!(read > -2147483648.0)) return INT32_MIN;
  if (read >= 2147483647.0) return INT32_MAX;
  return static_cast<int32_t>(read);
}

std::array<std::atomic<uint32_t>, kWords>& Tunables() {
  static TunableWords tunables;
  return tunables.words;
}

}  // namespace

void NetTransportConfig::Load(NetTransportConfig& out, const ParamEntry& entry) {
  out = NetTransportConfig();
  const ParamEntryPtr sockets = entry.FindEntry("sockets");
  if (sockets.IsNull() || !sockets->IsClass()) return;
  auto* bytes = reinterpret_cast<unsigned char*>(&out);
  for (const Key& key : kKeys) {
    const ParamEntryPtr value = sockets->FindEntry(key.name);
    if (value.IsNull()) continue;
    switch (key.kind) {
      case Kind::kFloat: {
        const float read = value->GetFloat();
        std::memcpy(bytes + key.offset, &read, 4);
        break;
      }
      case Kind::kInt: {
        const int32_t read = ReadInt(*value);
        std::memcpy(bytes + key.offset, &read, 4);
        break;
      }
      case Kind::kIntAsFloat: {
        const auto read = static_cast<float>(ReadInt(*value));
        std::memcpy(bytes + key.offset, &read, 4);
        break;
      }
    }
  }
  const ParamEntryPtr grow = sockets->FindEntry("grow");
  if (!grow.IsNull() && grow->IsArray() && grow->GetSize() == 12) {
    for (int n = 0; n < 12; ++n) out.grow[n] = grow->GetItem(n).GetFloat();
  }
  ClampTunables(out);
}

namespace {

// Counts the records applied; a snapshot taken at one count is current
// until the next.
std::atomic<uint64_t>& TunablesGeneration() {
  static std::atomic<uint64_t> generation{1};
  return generation;
}

}  // namespace

void NetTransportConfig::Apply(const NetTransportConfig& config) {
  uint32_t raw[kWords];
  std::memcpy(raw, &config, sizeof raw);
  auto& words = Tunables();
  for (size_t n = 0; n < kWords; ++n) words[n].store(raw[n], std::memory_order_relaxed);
  TunablesGeneration().fetch_add(1, std::memory_order_release);
}

const NetTransportConfig& NetTunablesSnapshot::Current() {
  const uint64_t generation = TunablesGeneration().load(std::memory_order_acquire);
  if (generation != generation_) {
    config_ = NetTunables();
    generation_ = generation;
  }
  return config_;
}

NetTransportConfig NetTunables() {
  uint32_t raw[kWords];
  const auto& words = Tunables();
  for (size_t n = 0; n < kWords; ++n) raw[n] = words[n].load(std::memory_order_relaxed);
  NetTransportConfig config;
  std::memcpy(&config, raw, sizeof raw);
  return config;
}

int32_t NetTunablesMaxDataSize() {
  const uint32_t raw =
      Tunables()[offsetof(NetTransportConfig, maxPacketSize) / 4].load(std::memory_order_relaxed);
  NetTransportConfig config;
  std::memcpy(&config.maxPacketSize, &raw, sizeof raw);
  return config.MaxDataSize();
}

namespace {

std::atomic<int>& BandwidthAlgorithmSetting() {
  static std::atomic<int> algorithm{1};
  return algorithm;
}

}  // namespace

void SetBandwidthAlgorithm(int algorithm) {
  BandwidthAlgorithmSetting().store(algorithm, std::memory_order_relaxed);
}

int BandwidthAlgorithm() {
  return BandwidthAlgorithmSetting().load(std::memory_order_relaxed);
}
