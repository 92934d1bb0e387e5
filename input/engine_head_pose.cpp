/*
 * Adapts the engine's head-tracking client to the pose interface the input module reads. The
 * factory hands out an adapter only around a client that is active after Init, and the adapter
 * then owns it.
 */
#include "input/engine_head_pose.h"

#include <algorithm>
#include <utility>

#include "engine/head_tracking_client.h"

namespace {

static_assert(kHeadPoseValues == 6, "the module reads six pose values");

class EngineFreeTrackPose final : public HeadPoseClient {
 public:
  explicit EngineFreeTrackPose(std::unique_ptr<HeadTrackingClient> client)
      : client_(std::move(client)) {}
  // Release runs here, while client_ still holds the object; the member is destroyed after this
  // body.
  ~EngineFreeTrackPose() override { client_->Release(); }

  void SetEnabled(bool enabled) override { client_->SetEnabled(enabled); }
  bool IsEnabled() const override { return client_->IsEnabled(); }
  bool IsTracking() const override { return client_->IsActive(); }
  // A bound client always has a pose: the newest sample's, or the last one
  // on its way back to rest.
  bool ReadPose(std::array<float, 6>& pose) override {
    // An inactive client leaves the caller's array untouched, so its contents count only when the
    // result is true.
    if (!client_->IsActive()) return false;
    float values[kHeadPoseValues] = {};
    client_->GetPose(values);
    std::copy(std::begin(values), std::end(values), pose.begin());
    return true;
  }

 private:
  std::unique_ptr<HeadTrackingClient> client_;
};

}  // namespace

EngineHeadPoseClients::EngineHeadPoseClients(HeadTrackerLibraryFinder& finder) : finder_(finder) {}

std::unique_ptr<HeadPoseClient> EngineHeadPoseClients::CreateFreeTrack() {
  auto client = std::make_unique<HeadTrackingClient>(nullptr, finder_, nullptr);
  client->Init();
  if (!client->IsActive()) return nullptr;
  return std::make_unique<EngineFreeTrackPose>(std::move(client));
}
