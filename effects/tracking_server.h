#pragma once
// The server side of the agents' trails: it steps every registered agent's
// ring and, every 5 seconds, tells each observing player the differences
// between the trail points within its radius and the points it knows.

#include <cstdint>
#include <optional>
#include <vector>

#include "effects/tracking_agent.h"
#include "network/formats/system/script_and_action_messages.h"

// What the tracking server needs of the network: the position of a
// player's object, and the sending of tracking messages to a player.
class TrackingNetwork {
 public:
  virtual ~TrackingNetwork() = default;
  // False while the player has no object.
  virtual bool PlayerPosition(int32_t player, Vector3& position) const = 0;
  virtual void Send(int32_t player, const NetworkTrackingAddAgentRecord& message) = 0;
  virtual void Send(int32_t player, const NetworkTrackingAddAgentPointRecord& message) = 0;
  virtual void Send(int32_t player, const NetworkTrackingRemoveAgentPointRecord& message) = 0;
  // The player is no longer observed: what is kept for it can go.
  virtual void ForgetPlayer(int32_t player) {}
};

// What one observer was told of one agent: the point ids, ascending.
struct ObserverAgentRecord {
  int64_t agentId = 0;
  std::vector<uint16_t> knownIds;
};

struct TrackingObserver {
  int32_t player = 0;
  std::vector<ObserverAgentRecord> agents;
};

class TrackingServer {
 public:
  // Seconds between two syncs.
  static constexpr float kSyncPeriod = 5.0f;
  // The most points one observer is sent in one sync; the rest follow at
  // the next.
  static constexpr int32_t kMaxPointsPerSync = 512;

  TrackingServer(TrackingNetwork& network, float radius, float minDistance2);

  // The agent is its owner's; it must be removed before it dies.
  void AddAgent(TrackingAgent& agent);
  void RemoveAgent(const TrackingAgent& agent);
  // At a player's unit selection and at its logout.
  void AddObserver(int32_t player);
  void RemoveObserver(int32_t player);

  // New points of the agents that moved, and a sync every 5 seconds.
  void Update(float deltaT);
  void Sync();

  bool Changed() const { return changed_; }
  const std::vector<TrackingObserver>& Observers() const { return observers_; }
  size_t AgentCount() const { return agents_.size(); }

 private:
  // `place` is the observer's player's, none while he has no object.
  void SyncAgent(const TrackingAgent& agent, size_t agentIndex, TrackingObserver& observer,
                 const std::optional<Vector3>& place, int32_t& budget);

  TrackingNetwork& network_;
  float syncTimer_ = 0.0f;
  bool changed_ = false;
  float radius_;
  float minDistance2_;
  std::vector<TrackingAgent*> agents_;
  std::vector<TrackingObserver> observers_;
  // Reused by every sync.
  std::vector<TrackPoint> visible_;
  std::vector<TrackPoint> added_;
  std::vector<uint16_t> removed_;
};
