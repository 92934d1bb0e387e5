// The sound controllers of a vehicle, measured once per step: each value
// a sound's frequency and volume expressions read by its index.

#include <cfloat>
#include <cmath>

#include "core/profiler/profiler.h"
#include "entities/person.h"
#include "textures/surface_info.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_sound_controllers {
namespace {

// The order is the index by which expressions read a value, so moving an entry changes what
// existing sounds react to. The entries from kApu to kRotorBrake must stay together, since they
// are cleared as one range.
enum Controller : int32_t {
  kRpm,
  kRandomizer,
  kSpeed,
  kThrust,
  kCamPos,
  kEngineOn,
  kRotorSpeed,
  kRotorThrust,
  kAngVelocity,
  kGMeterZ,
  kRoughness,
  kDustness,
  kDamper0,
  kRock,
  kSand,
  kGrass,
  kMud,
  kGravel,
  kAsphalt,
  kGear,
  kFlaps,
  kRotPos,
  kWater,
  kApu,
  kBatteries,
  kRpmStarter,
  kRpm1,
  kRpmStarter1,
  kMotorDamage,
  kTransmissionDamage,
  kRotorBrake,
};
// Catches an entry added without enlarging the value array, but not two entries that were swapped.
static_assert(kRotorBrake + 1 == kSoundControllerCount);

// Tiny squares, and a square that is no number, give 0 instead of reaching the square root.
float Length(const Vector3& v) {
  const float squared = v.SquaredSize();
  return squared > FLT_MIN ? std::sqrt(squared) : 0.0f;
}

}  // namespace
}  // namespace transport_sound_controllers

float Transport::GetSurfaceValue(int32_t index) const {
  if (groundSurface == nullptr || index < 0 || index >= kSurfaceKindCount) return 0.0f;
  return groundSurface->kindWeights[static_cast<size_t>(index)];
}

// Writes straight into the array that Sound hands to the sound holders. Values up to kWater are
// measured on every call, the rest only while the camera's unit is in this vehicle's crew.
void Transport::EvaluateSoundControllers() {
  using namespace transport_sound_controllers;
  const ProfilerScope scope("transpEvSndCtrl", "Transport::EvaluateSoundControllers");
  float* const values = soundControllerValues_.Data();
  values[kRpm] = GetEngineRpm(0);
  values[kRandomizer] = GetRandomizer();
  values[kSpeed] = GetSignedForwardSpeed();
  values[kThrust] = GetThrust();
  values[kCamPos] = GetCamPosValue();
  values[kEngineOn] = GetEngineOnValue();
  values[kRotorSpeed] = GetRotorSpeed();
  values[kRotorThrust] = GetRotorThrust();
  values[kAngVelocity] = Length(GetAngularVelocity());
  values[kGMeterZ] = GetGMeterZ();
  values[kRoughness] = groundSurface != nullptr ? groundSurface->rough : 0.0f;
  values[kDustness] = groundSurface != nullptr ? groundSurface->dust : 0.0f;
  values[kDamper0] = TransportState().FirstDamper();
  values[kRock] = GetSurfaceValue(static_cast<int32_t>(SurfaceKind::Rock));
  values[kSand] = GetSurfaceValue(static_cast<int32_t>(SurfaceKind::Sand));
  values[kGrass] = GetSurfaceValue(static_cast<int32_t>(SurfaceKind::Grass));
  values[kMud] = GetSurfaceValue(static_cast<int32_t>(SurfaceKind::Mud));
  values[kGravel] = GetSurfaceValue(static_cast<int32_t>(SurfaceKind::Gravel));
  values[kAsphalt] = GetSurfaceValue(static_cast<int32_t>(SurfaceKind::Asphalt));
  values[kGear] = GetGear();
  values[kFlaps] = GetFlaps();
  values[kRotPos] = GetRotPos();
  // Named "water", it tells whether the vehicle touches an object.
  values[kWater] = HasObjectContact() ? 1.0f : 0.0f;

  // A server has no camera unit: these stay 0 there.
  const bool cameraInside = CrewMemberOf(CurrentVehicleWorld().CameraUnit()) != nullptr;
  // The array lasts from step to step, so without this loop indices 23 to 30 would keep their last
  // inside values after the camera's unit left the crew.
  if (!cameraInside) {
    for (int32_t i = kApu; i <= kRotorBrake; ++i) values[i] = 0.0f;
    return;
  }
  // Each index the loop above clears is written here, so a controller added to that range needs
  // its own line. The second engine's speed belongs to it too, and reads 0 for an outside camera,
  // while the first engine's is always measured.
  values[kApu] = GetApu();
  values[kBatteries] = HasBatteries() ? 1.0f : 0.0f;
  values[kRpmStarter] = GetStarterRpm(0);
  values[kRpm1] = GetEngineRpm(1);
  values[kRpmStarter1] = GetStarterRpm(1);
  values[kMotorDamage] = GetMotorDamage();
  values[kTransmissionDamage] = GetTransmissionDamage();
  values[kRotorBrake] = GetRotorBrake();
}
