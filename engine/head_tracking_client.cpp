/*
 * Turns samples from a bound head-tracking library into a scaled six-value pose. Init binds the
 * library through the finder, and GetPose then polls it, refreshing the stored pose or letting it
 * decay. Being enabled and having a library are separate states, and a sample is read only when
 * both hold.
 */
#include "engine/head_tracking_client.h"

#include "app/settings_file.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"

namespace {

// Each call without a new sample keeps this much of the last pose.
constexpr float kPoseDecay = 0.85f;
// Turns in the tracker's units to the head-look controls'; the depth shift
// counts a quarter of the side and height shifts.
constexpr float kPitchScale = -2.0f;
constexpr float kTurnScale = 2.0f;
constexpr float kShiftScale = 0.02f;
constexpr float kDepthScale = kShiftScale * 0.25f;

class NoHeadTrackerFinder final : public HeadTrackerLibraryFinder {
 public:
  std::string FindFolder() override { return {}; }
  std::unique_ptr<HeadTrackerLibrary> Load(const std::string& file) override { return nullptr; }
};

bool EnabledBySettings(const ParamEntry* settings) {
  if (settings == nullptr) return true;
  const ParamEntryPtr entry = settings->FindEntry("freeTrack");
  return entry.IsNull() ? true : entry->GetBool();
}

}  // namespace

HeadTrackerLibraryFinder& ProductHeadTrackerFinder() {
  static NoHeadTrackerFinder finder;
  return finder;
}

HeadTrackingClient::HeadTrackingClient(const ParamEntry* userSettings,
                                       HeadTrackerLibraryFinder& finder,
                                       HeadTrackingChannel* channel)
    : finder_(finder), channel_(channel), enabled_(EnabledBySettings(userSettings)) {}

// A missing path or a failed parse leaves enabled_ at its default, true.
HeadTrackingClient::HeadTrackingClient(HeadTrackingChannel* channel)
    : finder_(ProductHeadTrackerFinder()), channel_(channel) {
  const std::string path = SettingsFilePath();
  if (path.empty()) return;
  ParamFile settings;
  if (ParseCfgFile(settings, path) == LSOK) enabled_ = EnabledBySettings(&settings);
}

HeadTrackingClient::~HeadTrackingClient() = default;

void HeadTrackingClient::Init() {
  Release();
  std::string folder = finder_.FindFolder();
  if (folder.empty()) return;
  if (folder.back() != '/') folder += '/';
  // Stored before loading, so LibraryPath still names the file when Load returns null.
  path_ = folder + kLibraryFile;
  library_ = finder_.Load(path_);
  if (library_ == nullptr) return;
  version_ = library_->GetDllVersion();
  provider_ = library_->Provider();
  library_->ReportName(kApplicationId);
}

// Only switching off reaches the channel; switching on just lets GetPose read samples again.
void HeadTrackingClient::SetEnabled(bool on) {
  enabled_ = on;
  if (!on && channel_ != nullptr) channel_->Enable(false);
}

bool HeadTrackingClient::GetPose(float (&out)[kHeadPoseValues]) {
  for (int i = 0; i < kHeadPoseValues; ++i) out[i] = pose_[i];
  // The copy above precedes the decay, so a stored pitch of -0.2 is returned once as -0.2, then as
  // -0.17. A disabled client never polls the library.
  if (library_ == nullptr || !enabled_ || !library_->GetData(sample_)) {
    DecayPose();
    return false;
  }
  // The sample holds yaw before pitch, the pose pitch before yaw, so the values are reordered by
  // name here.
  const float scaled[kHeadPoseValues] = {kPitchScale * sample_.pitch, kTurnScale * sample_.yaw,
                                         kTurnScale * sample_.roll,   kShiftScale * sample_.x,
                                         kShiftScale * sample_.y,     kDepthScale * sample_.z};
  for (int i = 0; i < kHeadPoseValues; ++i) out[i] = pose_[i] = scaled[i];
  return true;
}

// The stored pose survives, so later GetPose calls fade it out instead of jumping to rest.
void HeadTrackingClient::Release() {
  library_.reset();
}

void HeadTrackingClient::DecayPose() {
  for (float& value : pose_) value *= kPoseDecay;
}
