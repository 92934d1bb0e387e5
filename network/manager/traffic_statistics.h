#pragma once
// Small diagnostics of the network manager: the per-frame traffic by
// message type fed to the profiler, the network diagnostic log's time
// line, and the connection-quality indicator with its levels.

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/diagnostics.h"
#include "network/manager/network_component.h"

class ParamClass;

// This frame's traffic against the table at the end of the last frame.
class TrafficStatistics {
 public:
  // One counter: its name, this frame's value and the name it sits under
  // (null for a top-level counter).
  using Report = std::function<void(const std::string& name, float value, const char* parent)>;

  // `counters` null (neither half exists): nothing is reported.
  void Update(const std::vector<TypeTrafficCounters>* counters, const Report& report);

 private:
  std::vector<TypeTrafficCounters> snapshot_;
};

// The profiler's report of the traffic.
void ReportTrafficToProfiler(const std::string& name, float value, const char* parent);

// The network diagnostic log: the message itself is not written; the first
// call after the log was armed writes "Network simulation, time = %.3f"
// with the network time. The client's and the server's frames arm it.
void NetLog(const char* format, ...) VORN_PRINTF(1, 2);
void ArmNetLog();

// The levels the client's frame computes for the indicator.
struct ConnectionQuality {
  // 0 good, 1 poor, 2 bad: by packet loss, and by ping.
  int32_t lossLevel = 0;
  int32_t pingLevel = 0;
  bool badConnection = false;
};
// Only a client that sees remote objects and has no server in its process
// judges its connection.
ConnectionQuality JudgeConnectionQuality(bool hasRemoteObjects, bool serverInProcess,
                                         float packetLoss, int32_t ping, float desync);

// Where the indicator sits and the textures it shows, by name.
struct ConnectionIndicator {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  std::string qualityPoor;
  std::string qualityBad;
  std::string desyncLow;
  std::string desyncHigh;
};
// Reads the indicator from a user-interface class ("RscPendingInvitation",
// "RscPendingInvitationInGame"); without both desync textures the quality
// textures stand in for them. None when the class is missing.
std::optional<ConnectionIndicator> LoadConnectionIndicator(const ParamClass& resources,
                                                           const char* className);
