/*
 * Turns one head pose per step into axis states. Init creates the clients and LoadSettings then
 * switches them, so it has to come after Init to have any effect. Update picks one enabled client
 * and passes its pose to FeedPose, which spreads the six values over the axes.
 */
#include "input/input_module_head_tracking.h"

#include <algorithm>

#include "config/param_class.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "input/input_world.h"

namespace {

// The raw, positive-part and negative-part axes of each pose value.
struct PoseAxes {
  uint32_t raw;
  uint32_t positive;
  uint32_t negative;
};
// Row i belongs to pose value i, and the rows use each code from 0 to 17 once. A first value of
// -0.25 gives -0.25 on axis 12, 0 on axis 14 and 0.25 on axis 13; in the last row the positive
// part is 8 and the negative part 7.
constexpr PoseAxes kPoseAxes[6] = {{12, 14, 13}, {9, 10, 11}, {15, 16, 17},
                                   {0, 1, 2},    {3, 4, 5},   {6, 8, 7}};

bool SwitchOf(const ParamEntry& profile, const char* key) {
  const ParamEntryPtr entry = profile.FindEntry(key);
  return entry ? entry->GetBool() : true;
}

bool IsOn(const std::unique_ptr<HeadPoseClient>& client) {
  return client != nullptr && client->IsEnabled();
}

}  // namespace

bool InputModuleHeadTracking::Init() {
  headTracker_ = TheHeadPoseClients().CreateHeadTracker(nullptr);
  freeTrack_ = TheHeadPoseClients().CreateFreeTrack();
  return true;
}

void InputModuleHeadTracking::Done() {
  headTracker_.reset();
  freeTrack_.reset();
}

void InputModuleHeadTracking::LoadSettings(const ParamEntry& profile) {
  if (headTracker_ != nullptr) headTracker_->SetEnabled(SwitchOf(profile, "trackIR"));
  if (freeTrack_ != nullptr) freeTrack_->SetEnabled(SwitchOf(profile, "freeTrack"));
}

void InputModuleHeadTracking::SaveSettings(ParamClass& profile) const {
  profile.AddInt("trackIR", IsOn(headTracker_) ? 1 : 0);
  profile.AddInt("freeTrack", IsOn(freeTrack_) ? 1 : 0);
}

void InputModuleHeadTracking::ResetStates() {
  for (AxisState& axis : axes_) ResetAxisState(axis);
}

void InputModuleHeadTracking::FeedPose(const std::array<float, 6>& pose, uint32_t nowMs,
                                       uint32_t frameMs) {
  for (size_t i = 0; i < pose.size(); ++i) {
    const float value = pose[i];
    UpdateAxisState(axes_[kPoseAxes[i].raw], nowMs, frameMs, nowMs, value);
    UpdateAxisState(axes_[kPoseAxes[i].positive], nowMs, frameMs, nowMs, std::max(value, 0.0f));
    UpdateAxisState(axes_[kPoseAxes[i].negative], nowMs, frameMs, nowMs, std::max(-value, 0.0f));
  }
}

void InputModuleHeadTracking::Update(uint32_t nowMs, uint32_t frameMs) {
  ClearEdges();
  if (TheInputWorld().UserInputDisabled()) return;
  // The head tracker wins while it is enabled, even when it delivers no pose; the free-track
  // client is read only when the head tracker is missing or switched off.
  HeadPoseClient* const client = IsOn(headTracker_) ? headTracker_.get()
                                 : IsOn(freeTrack_) ? freeTrack_.get()
                                                    : nullptr;
  std::array<float, 6> pose{};
  // Without a pose the axes keep their last values, with the edges cleared.
  if (client != nullptr && client->ReadPose(pose)) FeedPose(pose, nowMs, frameMs);
}

const AxisState& InputModuleHeadTracking::GetAxisState(uint32_t code) const {
  return code < kAxes ? axes_[code] : EmptyAxis();
}

void InputModuleHeadTracking::ClearEdges() {
  for (AxisState& axis : axes_) ClearAxisEdges(axis);
}
