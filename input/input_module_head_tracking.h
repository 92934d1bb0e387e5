#pragma once
// Head tracking: 18 axes fed from the pose of a head tracker or, when that
// is off, of a free-track client. Each of the six pose values feeds a raw,
// a positive-part and a negative-part axis. Without clients (the server, or
// a machine without the libraries) it reads no pose.

#include <array>
#include <cstdint>
#include <memory>

#include "input/head_pose_client.h"
#include "input/input_module.h"

class InputModuleHeadTracking final : public InputModule {
 public:
  static constexpr uint32_t kAxes = 18;

  bool Init() override;
  void Done() override;
  // "trackIR" and "freeTrack" switch the two clients (on when absent).
  void LoadSettings(const ParamEntry& profile) override;
  void SaveSettings(ParamClass& profile) const override;
  void ResetStates() override;
  void Update(uint32_t nowMs, uint32_t frameMs) override;
  uint32_t GetDeviceType() const override { return input_key::kHeadTracking; }
  bool IsDeviceType(uint32_t type) const override { return type == input_key::kHeadTracking; }
  const AxisState& GetAxisState(uint32_t code) const override;
  void ClearEdges() override;

  bool HasHeadTracker() const { return headTracker_ != nullptr; }
  // Whether a client is switched on and tracking.
  bool IsTracking() const {
    return (headTracker_ != nullptr && headTracker_->IsEnabled() && headTracker_->IsTracking()) ||
           (freeTrack_ != nullptr && freeTrack_->IsEnabled() && freeTrack_->IsTracking());
  }
  bool HasFreeTrack() const { return freeTrack_ != nullptr; }

 private:
  void FeedPose(const std::array<float, 6>& pose, uint32_t nowMs, uint32_t frameMs);

  std::array<AxisState, kAxes> axes_{};
  std::unique_ptr<HeadPoseClient> headTracker_;
  std::unique_ptr<HeadPoseClient> freeTrack_;
};
