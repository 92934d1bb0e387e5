#pragma once
// The receiving side of the agents' trails: per agent the received points
// in ascending id order and the agent's visual types (textures and
// footprint sizes) from its class's "TrackingAgentTemplate".

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "effects/tracking_agent.h"

class NetworkMessage;
class ParamEntry;

struct TrackVisualType {
  std::vector<std::string> textures;
  float breadth = 1.0f;
  float stride = 1.0f;
  float offset = 1.0f;
};

// "textures", "breadth", "stride" and "offset" of the class, each 1 when
// the class lacks it.
void LoadTrackVisualType(TrackVisualType& type, const ParamEntry& cls);

struct ClientAgentRecord {
  int64_t agentId = 0;
  std::vector<TrackPoint> points;
  std::vector<const TrackVisualType*> visualTypes;
};

class TrackingClient {
 public:
  // The most agents and the most points of one agent a client keeps: the
  // messages come from the network.
  static constexpr size_t kMaxAgents = 65536;
  static constexpr size_t kMaxPointsPerAgent = 4 * kMaxTrackPoints;

  // Messages 229 to 232; other types are ignored.
  void OnMessage(int32_t type, const NetworkMessage& message);
  void AddAgent(int64_t agentId, const char* agentType);
  void AddAgentPoint(int64_t agentId, const TrackPoint& point);
  void RemoveAgent(int64_t agentId);
  void RemoveAgentPoint(int64_t agentId, uint16_t pointId);
  // The visual type of that class under the template, loaded once.
  const TrackVisualType* GetVisualType(const std::string& templateName, const ParamEntry& cls);

  const ClientAgentRecord* FindAgent(int64_t agentId) const;
  const std::vector<ClientAgentRecord>& Agents() const { return agents_; }
  bool Changed() const { return changed_; }
  void ClearChanged() { changed_ = false; }

 private:
  ClientAgentRecord* FindOrAdd(int64_t agentId);

  // The visual types are held by pointer from the records: each is made
  // once and never moves.
  std::map<std::string, std::vector<std::pair<std::string, std::unique_ptr<TrackVisualType>>>> templates_;
  std::vector<ClientAgentRecord> agents_;
  bool changed_ = false;
};
