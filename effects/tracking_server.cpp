#include "effects/tracking_server.h"

#include <algorithm>
#include <optional>

#include "core/profiler/profiler.h"

namespace tracking_server {
namespace {

// The records follow the order in which the agents were first synced, so
// the record of the agent at that index is usually at that index.
ObserverAgentRecord* FindRecord(TrackingObserver& observer, int64_t agentId, size_t hint) {
  if (hint < observer.agents.size() && observer.agents[hint].agentId == agentId) return &observer.agents[hint];
  for (ObserverAgentRecord& record : observer.agents) {
    if (record.agentId == agentId) return &record;
  }
  return nullptr;
}

// The ids the observer no longer sees go to removed; the visible points
// it does not know yet go to added and become known, as far as the budget
// goes.
void Diff(ObserverAgentRecord& record, const std::vector<TrackPoint>& visible, std::vector<TrackPoint>& added,
          std::vector<uint16_t>& removed, int32_t& budget) {
  std::vector<uint16_t>& known = record.knownIds;
  size_t i = 0;
  for (const TrackPoint& point : visible) {
    while (i < known.size() && known[i] < point.id) {
      removed.push_back(known[i]);
      known.erase(known.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (i < known.size() && known[i] == point.id) {
      ++i;
      continue;
    }
    if (budget <= 0) continue;
    known.insert(known.begin() + static_cast<std::ptrdiff_t>(i), point.id);
    added.push_back(point);
    --budget;
    ++i;
  }
  // Ids past the visible ones are no longer seen, unless they were only
  // held back by the budget.
  while (i < known.size()) {
    removed.push_back(known[i]);
    known.erase(known.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace
}  // namespace tracking_server

TrackingServer::TrackingServer(TrackingNetwork& network, float radius, float minDistance2)
    : network_(network), radius_(radius), minDistance2_(minDistance2) {}

void TrackingServer::AddAgent(TrackingAgent& agent) {
  if (std::find(agents_.begin(), agents_.end(), &agent) == agents_.end()) agents_.push_back(&agent);
}

void TrackingServer::RemoveAgent(const TrackingAgent& agent) { std::erase(agents_, &agent); }

void TrackingServer::AddObserver(int32_t player) {
  for (const TrackingObserver& observer : observers_) {
    if (observer.player == player) return;
  }
  observers_.push_back(TrackingObserver{player, {}});
}

void TrackingServer::RemoveObserver(int32_t player) {
  for (size_t i = 0; i < observers_.size(); ++i) {
    if (observers_[i].player != player) continue;
    observers_[i] = std::move(observers_.back());
    observers_.pop_back();
    network_.ForgetPlayer(player);
    return;
  }
}

void TrackingServer::Update(float deltaT) {
  syncTimer_ += deltaT;
  for (TrackingAgent* agent : agents_) {
    if (agent->AddPointIfMoved(minDistance2_)) changed_ = true;
  }
  if (syncTimer_ >= kSyncPeriod) {
    Sync();
    syncTimer_ -= kSyncPeriod;
  }
}

void TrackingServer::Sync() {
  const ProfilerScope scope("trkSy", "TrackingServer::Sync");
  std::vector<int32_t> budgets(observers_.size(), kMaxPointsPerSync);
  // Each player's place is found once per sync, not once per agent.
  std::vector<std::optional<Vector3>> places(observers_.size());
  for (size_t i = 0; i < observers_.size(); ++i) {
    Vector3 position;
    if (network_.PlayerPosition(observers_[i].player, position)) places[i] = position;
  }
  for (size_t a = 0; a < agents_.size(); ++a) {
    for (size_t i = 0; i < observers_.size(); ++i) SyncAgent(*agents_[a], a, observers_[i], places[i], budgets[i]);
  }
}

void TrackingServer::SyncAgent(const TrackingAgent& agent, size_t agentIndex, TrackingObserver& observer,
                               const std::optional<Vector3>& place, int32_t& budget) {
  const int64_t agentId = agent.GetId();
  ObserverAgentRecord* record = tracking_server::FindRecord(observer, agentId, agentIndex);
  const bool known = record != nullptr;
  if (!known) {
    observer.agents.push_back(ObserverAgentRecord{agentId, {}});
    record = &observer.agents.back();
  }
  visible_.clear();
  added_.clear();
  removed_.clear();
  if (place) agent.VisiblePoints(*place, radius_, visible_);
  tracking_server::Diff(*record, visible_, added_, removed_, budget);
  if (!known) {
    NetworkMessageTrackingAddAgent message;
    message.agentId = agentId;
    message.agentType = agent.AgentType().c_str();
    network_.Send(observer.player, message);
  }
  for (const TrackPoint& point : added_) {
    NetworkMessageTrackingAddAgentPoint message;
    message.agentId = agentId;
    message.segmentId = point.id;
    message.position = point.position;
    message.groupSize = point.groupSize;
    network_.Send(observer.player, message);
  }
  for (const uint16_t id : removed_) {
    NetworkMessageTrackingRemoveAgentPoint message;
    message.agentId = agentId;
    message.segmentId = id;
    network_.Send(observer.player, message);
  }
}
