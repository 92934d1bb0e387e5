#pragma once
// The agents' trails of one world: the server part where this process
// serves (it steps the agents and syncs the players), the client part that
// receives the trails, and a phase that runs on either way. A change of
// world clears both parts.

#include <memory>

#include "effects/tracking_client.h"
#include "effects/tracking_server.h"

// How near a player's entity a trail point must be to be shown, and how
// far an agent moves sideways before it leaves its next point.
inline constexpr float kTrackingRadius = 30.0f;
inline constexpr float kTrackingMinDistance2 = 1.0f;

class TrackingSystem {
 public:
  // The server part over that network, with the standard radius and step.
  TrackingServer& CreateServer(TrackingNetwork& network);
  TrackingClient& CreateClient();

  // The server's step, then the phase.
  void Simulate(float deltaT);
  // Both parts go; the agents stay with their owners.
  void Clear();

  TrackingServer* Server() { return server_.get(); }
  TrackingClient* Client() { return client_.get(); }
  // Seconds modulo 1.
  float Phase() const { return phase_; }

 private:
  std::unique_ptr<TrackingServer> server_;
  std::unique_ptr<TrackingClient> client_;
  float phase_ = 0.0f;
};
