// The gunner's optics views, vision modes and zeroing distances, the
// gunner's action and fire permission, the wanted hiding and the servo's
// looped sound.

#include <algorithm>

#include "objects/sound_scene.h"
#include "vehicles/transport/transport.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace turret_optics {
namespace {

// A remembered vision mode of this value remembers none.
constexpr int32_t kNoRememberedMode = 4;
// A crewHidden above this counts as turned in. The gunner's action and the fire permission share
// the limit, so both switch at the same moment.
constexpr float kTurnedOut = 0.1f;
constexpr float kServoSilent = 0.001f;
// A servo heard from outside the vehicle.
constexpr float kOutsideServoShare = 0.3f;

// Steps the view index of the list the camera is on by one (-1 or 1).
void StepOpticsView(Turret& turret, int32_t step) {
  const TurretType& type = turret.Type();
  const bool gunnerCamera = CurrentVehicleWorld().CurrentCameraType() == kCameraGunner;
  const AutoArray<ViewPars>& views = gunnerCamera ? type.viewOptics : type.viewGunner;
  int32_t& index = gunnerCamera ? turret.opticsInIndex : turret.opticsOutIndex;
  AutoArray<RememberedViewMode>& memory =
      gunnerCamera ? turret.oldviewModes : turret.oldGunnerModes;
  // The memory runs parallel to the views, one entry for each. If the sizes differ, an index into
  // one would not fit the other, so the step is dropped.
  if (memory.Size() != views.Size() || views.Size() == 0) return;
  // The mode is saved under the old index before the step, so coming back to this view can restore
  // it.
  if (index >= 0 && index < memory.Size())
    memory[index] = RememberedViewMode{turret.tiIndex, turret.visionMode};
  // The index stops at the ends instead of wrapping: with three views, a step of 1 from index 2
  // stays at 2.
  index = std::clamp(index + step, 0, views.Size() - 1);
  const ViewPars& view = views[index];
  turret.zoom.Init(view);
  // A mode the new view also offers is kept, and the remembered one is used only when the current
  // mode is not available.
  if (VisionModeListContains(view.visionModes, turret.visionMode)) return;
  // With nothing remembered, the mode is cycled on to one of the new view. The index must already
  // be changed, since NextVisionMode works on the current view.
  if (memory[index].visionMode == kNoRememberedMode) {
    turret.NextVisionMode();
    return;
  }
  turret.tiIndex = memory[index].tiIndex;
  turret.visionMode = memory[index].visionMode;
}

}  // namespace
}  // namespace turret_optics

void Turret::NextOpticsView() {
  turret_optics::StepOpticsView(*this, 1);
}

void Turret::PrevOpticsView() {
  turret_optics::StepOpticsView(*this, -1);
}

bool Turret::NextVisionMode() {
  const ViewPars* const view = GetCurrentOpticsView(false);
  if (view == nullptr) return false;
  const int32_t before = visionMode;
  view->CycleVisionMode(visionMode, tiIndex);
  // Reports a change of visionMode only, so a cycle that moves just tiIndex returns false.
  return visionMode != before;
}

void Turret::NextDiscreteDistance() {
  // Stops at the last distance: with three of them the index goes no higher than 2.
  distanceIndex = std::min(distanceIndex + 1, type_.discreteDistance.Size() - 1);
}

void Turret::PrevDiscreteDistance() {
  if (distanceIndex > 0) --distanceIndex;
}

const RString& Turret::GetGunnerAction(const TurretVisualState& state) const {
  return state.crewHidden > turret_optics::kTurnedOut ? type_.gunnerInAction : type_.gunnerAction;
}

bool Turret::GunnerMayFire(const TurretVisualState& state) const {
  return state.crewHidden > turret_optics::kTurnedOut ? type_.InGunnerMayFire(gunner_.Get())
                                                      : type_.OutGunnerMayFire(gunner_.Get());
}

void Turret::SetCrewHiddenWanted(float value) {
  if (crewHiddenWanted != value) crewHiddenWanted = value;
}

// Starts, updates or ends the loop to match servoLevel, then does the same for the nested turrets.
// They share the position but each uses its own level and sound.
void Turret::UpdateServoSound(bool inside, const Vector3& position) {
  using namespace turret_optics;
  const SoundPars& servo = type_.soundServo;
  // At level 0.5 and a configured volume of 1, this gives 0.5 inside and 0.15 outside.
  const float volume = servoLevel * servo.volume * (inside ? 1.0f : kOutsideServoShare);
  SoundScene& scene = CurrentSoundScene();
  // Audibility at the position is asked only from outside. Inside, the level and a sound name are
  // enough.
  const bool heard = servoLevel > kServoSilent && !servo.name.IsEmpty() &&
                     (inside || scene.IsAudible(position, servo.distance));
  if (!heard) {
    servoSound.reset();
  } else {
    // The loop is started once and kept between calls, since starting it each time would begin the
    // sound anew.
    if (servoSound == nullptr) {
      SoundStart start;
      start.name = servo.name.CStr();
      start.owner = &vehicle_;
      start.position = position;
      start.volume = volume;
      start.frequency = servo.frequency;
      start.distance = servo.distance;
      start.playback = SoundPlayback::kLooped;
      servoSound = scene.Play(start);
    }
    // Tested again because starting may have yielded no sound, in which case the next call tries
    // once more.
    if (servoSound != nullptr) {
      servoSound->SetVolume(volume, servo.frequency);
      servoSound->MoveTo(position, Vector3(0.0f, 0.0f, 0.0f));
    }
  }
  for (const Ref<Turret>& nested : turrets_) nested->UpdateServoSound(inside, position);
}

// Releases the loops of the whole subtree. A later UpdateServoSound starts them again if they are
// to be heard.
void Turret::StopServoSound() {
  servoSound.reset();
  for (const Ref<Turret>& nested : turrets_) nested->StopServoSound();
}
