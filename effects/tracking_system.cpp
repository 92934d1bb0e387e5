/*
 * Owns the two optional tracking parts and steps the server; the client has no step here, as
 * messages drive it.
 */
#include "effects/tracking_system.h"

#include <cmath>

#include "core/profiler/profiler.h"

// A second call destroys the earlier server, so references to it must be dropped first.
TrackingServer& TrackingSystem::CreateServer(TrackingNetwork& network) {
  server_ = std::make_unique<TrackingServer>(network, kTrackingRadius, kTrackingMinDistance2);
  return *server_;
}

TrackingClient& TrackingSystem::CreateClient() {
  client_ = std::make_unique<TrackingClient>();
  return *client_;
}

void TrackingSystem::Simulate(float deltaT) {
  const ProfilerScope scope("TrackingSystemSimulate", "TrackingSystem::Simulate");
  if (server_ != nullptr) server_->Update(deltaT);
  phase_ += deltaT;
  // A long step still leaves a phase below 1.
  if (phase_ >= 1.0f) phase_ -= std::floor(phase_);
}

void TrackingSystem::Clear() {
  server_.reset();
  client_.reset();
}
