#pragma once
// The World's trails of its agents on a server: the tracking system with
// its server part, the light AI characters as the agents that leave
// trails, the players' persons as the observers' places, and the tracking
// messages sent to each player through the network server.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

#include "ai/agent/light_ai_brains.h"
#include "effects/tracking_system.h"
#include "network/messages/network_id.h"
#include "network/server/tracking_observers.h"
#include "objects/object_link.h"

class Entity;
class IServerPlayerQueries;
class NetworkMessage;
class NetworkObject;

// A character's trail: its place while it lives, its last place after.
class CharacterTrackingAgent final : public TrackingAgent {
 public:
  // Points an agent's ring keeps.
  static constexpr uint32_t kTrailPoints = 64;

  CharacterTrackingAgent(::Entity& character, int64_t id);

  Vector3 GetPosition() const override;
  uint16_t GetGroupSize() const override { return 1; }
  int64_t GetId() const override { return id_; }

 private:
  ObjectLink character_;
  int64_t id_;
  mutable Vector3 lastPosition_;
};

// Where the network server's players stand and how the tracking messages
// reach them. Each player's person is found once by the id the server
// holds for it and kept by a link that reads none once it dies, or until
// the player selects another person.
class ServerTrackingNetwork final : public TrackingNetwork {
 public:
  using QueriesFinder = std::function<IServerPlayerQueries*()>;
  using ObjectFinder = std::function<NetworkObject*(const NetworkId&)>;

  // The process's network server and the World's objects by default.
  ServerTrackingNetwork();
  ServerTrackingNetwork(QueriesFinder queries, ObjectFinder objects);

  bool PlayerPosition(int32_t player, Vector3& position) const override;
  void Send(int32_t player, const NetworkTrackingAddAgentRecord& message) override;
  void Send(int32_t player, const NetworkTrackingAddAgentPointRecord& message) override;
  void Send(int32_t player, const NetworkTrackingRemoveAgentPointRecord& message) override;

  void ForgetPlayer(int32_t player) override { persons_.erase(player); }

 private:
  struct PlayerPerson {
    NetworkId id;
    ObjectLink person;
  };

  void SendToPlayer(int32_t player, NetworkMessage& message);

  QueriesFinder queries_;
  ObjectFinder objects_;
  mutable std::unordered_map<int32_t, PlayerPerson> persons_;
};

class WorldTracking final : public zrn::LightAIAgentWatcher, public ITrackingObservers {
 public:
  WorldTracking() = default;
  // For tests: over that network.
  explicit WorldTracking(std::unique_ptr<TrackingNetwork> network);
  WorldTracking(const WorldTracking&) = delete;
  WorldTracking& operator=(const WorldTracking&) = delete;

  // The system, without its server part until the process serves.
  void Start();
  // A world switch or the World's end: the system's parts go with their
  // observers; the characters keep their trails.
  void Stop();
  bool Running() const { return system_ != nullptr; }
  // The server part is made at the first step of a process that serves,
  // with every character already made as an agent.
  void Simulate(float deltaT, bool serving);

  void OnAgentMade(const ILightAIAgent& agent, ::Entity& character) override;
  void OnAgentGone(const ILightAIAgent& agent) override;
  // Only the network server calls these: an observer makes the server
  // part. Players seen while no system runs are not observers: they select
  // their persons again in the next world.
  void AddObserver(int32_t player) override;
  void RemoveObserver(int32_t player) override;

  TrackingSystem* System() { return system_.get(); }
  size_t AgentCount() const { return agents_.size(); }

 private:
  TrackingServer* Server() { return system_ != nullptr ? system_->Server() : nullptr; }
  // The running system's server part, made with every agent when absent.
  TrackingServer& ServerPart();

  std::unique_ptr<TrackingNetwork> network_ = std::make_unique<ServerTrackingNetwork>();
  std::unique_ptr<TrackingSystem> system_;
  std::unordered_map<const ILightAIAgent*, std::unique_ptr<CharacterTrackingAgent>> agents_;
  int64_t lastAgentId_ = 0;
};
