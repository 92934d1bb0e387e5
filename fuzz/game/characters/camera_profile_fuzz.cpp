// Arbitrary configuration text through the real parser; every class at
// the root is read as a first- and a third-person camera profile, and a
// camera of each is stepped through a few frames of wild aim; each is also
// read as an animal's "CommandInputController" whose speed mapping and look
// filters take wild speeds and targets, and as a player type whose
// "VornPlayer" class's "CameraProfiles" are looked up by camera id. Nothing may crash, the distance
// table and the speed mapping stay within their caps, every value read is
// finite and so is every camera result.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "config/param_file.h"
#include "fuzz/support/entity_types_fuzz.h"
#include "fuzz/support/fuzz_entry.h"
#include "game/characters/light_ai/animal.h"
#include "game/characters/light_ai/animal_command_controller.h"
#include "game/characters/player/vorn_player_camera_profile.h"
#include "game/characters/player/vorn_player_type.h"
#include "src/system/engine_log.h"

namespace camera_profile_fuzz {
namespace {

void Require(bool holds) {
  if (!holds) std::abort();
}

void QuietLog(uint32_t, uint32_t, const char*) {}

bool FiniteVector(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Aim by the input bytes, within what a frame of input can give.
class FuzzCameraSubject final : public VornPlayerCameraSubject {
 public:
  float AimPitchChange() const override { return pitch; }
  float AimYawChange() const override { return yaw; }
  bool FreeLook() const override { return freeLook; }
  Matrix4 BoneTransform(int32_t) const override { return kIdentityMatrix4; }
  float pitch = 0.0f;
  float yaw = 0.0f;
  bool freeLook = false;
};

void CheckProfile(const VornPlayerCameraProfile& profile) {
  Require(FiniteVector(profile.LocalOffset()) && FiniteVector(profile.GlobalOffset()) &&
          FiniteVector(profile.ViewOffset()));
  Require(std::isfinite(profile.AngleDown()) && std::isfinite(profile.AngleUp()) &&
          std::isfinite(profile.AngleLeft()) && std::isfinite(profile.AngleRight()));
  Require(profile.BoneIndex() == -1);
}

// Offsets and distances near the float range may overflow when summed; a
// result is required finite only for values a profile could mean.
bool Modest(const Vector3& v) { return std::fabs(v.x) < 1e6f && std::fabs(v.y) < 1e6f && std::fabs(v.z) < 1e6f; }

bool ModestProfile(const VornPlayerCameraProfile_Cam3rd& profile) {
  bool modest = Modest(profile.LocalOffset()) && Modest(profile.GlobalOffset()) && Modest(profile.ViewOffset()) &&
                Modest(profile.LeftShoulderOffset()) && Modest(profile.RightShoulderOffset());
  for (int32_t k = 0; k < profile.DistanceTable().count; ++k) modest = modest && std::fabs(profile.DistanceTable().y[k]) < 1e6f;
  return modest;
}

void Step(VornPlayerCamera_Cam1st& camera, FuzzCameraSubject& subject, const uint8_t* data, size_t size,
          bool modest) {
  for (size_t frame = 0; frame < 8; ++frame) {
    const uint8_t byte = size == 0 ? 0 : data[frame % size];
    subject.pitch = (static_cast<float>(byte) - 128.0f) / 16.0f;
    subject.yaw = (static_cast<float>(byte ^ 0x5a) - 128.0f) / 16.0f;
    subject.freeLook = (byte & 1) != 0;
    VornPlayerCamera::SCameraResult result;
    camera.OnUpdate(1.0f / 60.0f, result);
    if (modest) Require(result.transform.IsFinite() && std::isfinite(result.distance));
  }
}

// A player type's profile lookup: what it finds is a class naming the id,
// and loads as a profile like any other.
void CheckProfileLookup(const ParamEntryPtr& typeEntry, const uint8_t* data, size_t size) {
  const int32_t wild = size == 0 ? 0 : static_cast<int32_t>(data[0] % 4) - 1;
  for (const int32_t id : {0, 1, wild}) {
    const ParamEntryPtr found = VornPlayerType::CameraProfileClass(typeEntry, id);
    if (!found) continue;
    Require(found->IsClass());
    const ParamEntryPtr named = found->FindEntry("cameraId");
    Require(named && named->GetInt() == id);
    VornPlayerCameraProfile_Cam3rd profile(id);
    profile.Load(*found, {});
    CheckProfile(profile);
    Require(profile.CameraId() == id);
  }
}

// The settings read, then speeds and look targets from the input bytes.
void CheckAnimalController(const ParamEntryPtr& cls, const uint8_t* data, size_t size) {
  AnimalCommandConfig config;
  config.Read(cls);
  Require(config.movementSpeedMapping.size() <= static_cast<size_t>(AnimalCommandConfig::kMaxSpeedMapping));
  for (const float entry : config.movementSpeedMapping) Require(std::isfinite(entry));
  Require(std::isfinite(config.lookAtFilterTimeout) && std::isfinite(config.lookAtFilterSpeed));
  AnimalLookFilter filter;
  filter.smoothingTime = config.lookAtFilterTimeout;
  filter.maximumSpeed = config.lookAtFilterSpeed;
  for (size_t frame = 0; frame < 8; ++frame) {
    const uint8_t byte = size == 0 ? 0 : data[(frame * 7) % size];
    const float speed = (static_cast<float>(byte) - 128.0f) / 8.0f;
    const float mapped = MappedAnimalSpeed(config.movementSpeedMapping, config.useSpeedMapping, speed);
    // Entries a hair apart may stretch the fraction past the float range,
    // never into no number.
    Require(!std::isnan(mapped));
    if (config.movementSpeedMapping.size() < 2 || !config.useSpeedMapping) Require(std::isfinite(mapped));
    const float looked = filter.Step((static_cast<float>(byte ^ 0x33) - 128.0f) / 64.0f, 1.0f / 60.0f);
    if (!(filter.smoothingTime > 0.0f) || (filter.smoothingTime > 1e-3f && filter.smoothingTime < 1e3f &&
                                          std::fabs(filter.maximumSpeed) < 1e6f)) {
      Require(std::isfinite(looked));
    }
  }
}

}  // namespace
}  // namespace camera_profile_fuzz

extern "C" int VORN_FUZZ_ENTRY(camera_profile_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  using namespace camera_profile_fuzz;
  zrn::SetEngineLogSink(&QuietLog);
  ParamFile file;
  if (!entity_types_fuzz::ParseInput(file, data, size)) return 0;
  FuzzCameraSubject subject;
  for (int i = 0; i < file.GetEntryCount() && i < 64; ++i) {
    const ParamEntryPtr cls = file.GetEntryByIndex(i);
    if (!cls || !cls->IsClass()) continue;
    VornPlayerCameraProfile_Cam1st first(0);
    first.Load(*cls, {});
    CheckProfile(first);
    VornPlayerCameraProfile_Cam3rd third(1);
    third.Load(*cls, {});
    CheckProfile(third);
    const VornPlayerCameraCurve& table = third.DistanceTable();
    Require(table.count >= 0 && table.count < VornPlayerCameraCurve::kMaxKnots);
    for (int32_t k = 0; k < table.count; ++k) Require(std::isfinite(table.x[k]) && std::isfinite(table.y[k]));
    Require(FiniteVector(third.LeftShoulderOffset()) && FiniteVector(third.RightShoulderOffset()));
    Require(std::isfinite(third.ShoulderSwitchTime()));
    const bool modest = ModestProfile(third);
    VornPlayerCamera_Cam1st firstCamera(first, subject);
    Step(firstCamera, subject, data, size, modest);
    VornPlayerCamera_Cam3rd thirdCamera(third, subject);
    Step(thirdCamera, subject, data, size, modest);
    CheckAnimalController(cls, data, size);
    CheckProfileLookup(cls, data, size);
  }
  return 0;
}
