// What a crew member sees from his seat: the optics he looks through, their
// colour, effects and zoom, the fade while he turns in or out, and the flag
// his vehicle shows for the crew.

#include <algorithm>
#include <optional>

#include "models/lod_shape.h"
#include "vehicles/crew_functors.h"
#include "vehicles/crew_person.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/turret/turret.h"
#include "vehicles/turret/turret_type.h"
#include "vehicles/turret/turret_visual_state.h"
#include "vehicles/vehicle_world.h"

namespace transport_crew_optics {
namespace {

// Below this hiding a crew that hides in combat looks through the turned-
// out optics.
constexpr float kTurnedInOptics = 0.5f;
constexpr float kTurnedOutLimit = 0.1f;
// Opaque black.
constexpr PackedColor kNoOpticsColor{0xFF000000u};

// The gunner's turret in the current state; none for anybody else.
struct GunnerSeat {
  const Turret* turret = nullptr;
  const TurretType* type = nullptr;
  float hidden = 0.0f;
};

GunnerSeat GunnerSeatOf(const Transport& vehicle, const Person& person) {
  GunnerSeat seat;
  Transport& walkable = const_cast<Transport&>(vehicle);
  TurretContextV context;
  if (!walkable.FindTurret(walkable.TransportState(), person, context) || context.turret == nullptr ||
      context.turretType == nullptr) {
    return seat;
  }
  seat.turret = context.turret;
  seat.type = context.turretType;
  seat.hidden = context.turretState != nullptr ? context.turretState->crewHidden : 0.0f;
  return seat;
}

template <class T>
T* ModelAt(const AutoArray<Ref<T>>& models, int32_t index) {
  return index >= 0 && index < models.Size() ? models[index].Get() : nullptr;
}

}  // namespace
}  // namespace transport_crew_optics

PackedColor Transport::GetOpticsColor(const Person& person) const {
  using namespace transport_crew_optics;
  const TransportType& type = Type();
  if (Driver() == &person) return type.driverOpticsColor;
  const GunnerSeat seat = GunnerSeatOf(*this, person);
  if (seat.type == nullptr) return kNoOpticsColor;
  const bool turnedOut = type.hideProxyInCombat && seat.hidden < kTurnedInOptics;
  return turnedOut ? seat.type->gunnerOutOpticsColor : seat.type->gunnerOpticsColor;
}

LODShape* Transport::GetOpticsModel(const Person& person) const {
  using namespace transport_crew_optics;
  const TransportType& type = Type();
  if (Driver() == &person) {
    if (type.hideProxyInCombat && TransportState().driverHidden < kTurnedInOptics) return nullptr;
    return type.driverOpticsModel.Get();
  }
  const GunnerSeat seat = GunnerSeatOf(*this, person);
  if (seat.type == nullptr) return nullptr;
  if (type.hideProxyInCombat && seat.hidden < kTurnedInOptics) {
    return ModelAt(seat.type->viewGunnerModels, seat.turret->opticsOutIndex);
  }
  return ModelAt(seat.type->viewOpticsModels, seat.turret->opticsInIndex);
}

bool Transport::GetForceOptics(const Person& person, int32_t viewKind) const {
  using namespace transport_crew_optics;
  if (viewKind != 0) return false;
  const TransportType& type = Type();
  if (Driver() == &person) return type.driverForceOptics;
  const GunnerSeat seat = GunnerSeatOf(*this, person);
  if (seat.type == nullptr) return false;
  const bool turnedOut = type.hideProxyInCombat && seat.hidden < kTurnedInOptics;
  return turnedOut ? seat.type->gunnerOutForceOptics : seat.type->gunnerForceOptics;
}

bool Transport::GetOpticsEffects(const Person& person, int32_t cameraType, AutoArray<OpticsEffect>& effects) const {
  using namespace transport_crew_optics;
  effects.Clear();
  const TransportType& type = Type();
  if (Driver() == &person) {
    if (type.hideProxyInCombat && cameraType != kCameraExternal && TransportState().driverHidden > kTurnedOutLimit) {
      effects = type.driverOpticsEffects;
    }
    return effects.Size() > 0;
  }
  const GunnerSeat seat = GunnerSeatOf(*this, person);
  if (seat.type == nullptr || cameraType != kCameraGunner || seat.type->viewGunnerInExternal) return false;
  const bool turnedOut = type.hideProxyInCombat && seat.hidden < kTurnedInOptics;
  effects = turnedOut ? seat.type->gunnerOutOpticsEffect : seat.type->gunnerOpticsEffect;
  return effects.Size() > 0;
}

float Transport::GetCameraZoomValue() const {
  using namespace transport_crew_optics;
  const Person* const unit = CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  if (unit == nullptr) return 1.0f;
  if (Driver() == unit) return zoom.fov;
  const GunnerSeat seat = GunnerSeatOf(*this, *unit);
  return seat.turret != nullptr ? seat.turret->zoom.fov : 1.0f;
}

float Transport::CrewTurningFade(float hidden) {
  constexpr float kDarkening = 10.0f;
  constexpr float kBrightening = 1.6666666f;
  return std::clamp(std::min(kDarkening * hidden, kBrightening * (1.0f - hidden)), 0.0f, 1.0f);
}

std::optional<Transport::CrewOverlay> Transport::GetCrewOverlay() const {
  using namespace transport_crew_optics;
  const Person* const unit = CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  if (unit == nullptr) return std::nullopt;
  CrewOverlay overlay;
  if (CurrentVehicleWorld().CurrentCameraType() == kCameraGunner) {
    overlay.optics = GetOpticsModel(*unit);
    if (overlay.optics != nullptr) overlay.tint = GetOpticsColor(*unit);
  }
  float hidden = 0.0f;
  if (Driver() == unit) {
    hidden = TransportState().driverHidden;
  } else if (const GunnerSeat seat = GunnerSeatOf(*this, *unit); seat.turret != nullptr) {
    hidden = seat.hidden;
  }
  overlay.fade = CrewTurningFade(hidden);
  return overlay;
}

Texture* Transport::GetFlagTexture() const {
  GunnerFlagTexture gunners;
  // The walk changes nothing; it is written for the functors that do.
  if (const_cast<Transport*>(this)->ForEachTurret(gunners)) return gunners.texture;
  for (int32_t seat = 0; seat < CargoSeatCount(); ++seat) {
    const Person* const rider = CargoItem(seat).man.Get();
    if (rider == nullptr) continue;
    if (Texture* const flag = CurrentCrewPerson().CarriedFlagTexture(*rider)) return flag;
  }
  return nullptr;
}

bool Transport::GetOpticsTransform(Matrix4& transform) const {
  using namespace transport_crew_optics;
  const Person* const unit = CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  const LODShape* const model = GetShape();
  if (unit == nullptr || model == nullptr || model->memoryLevel < 0) return false;
  const TransportType& type = Type();
  int32_t point = -1;
  if (Driver() == unit) {
    point = type.driverOpticsPoint;
  } else if (const GunnerSeat seat = GunnerSeatOf(*this, *unit); seat.type != nullptr) {
    const bool turnedOut = type.hideProxyInCombat && seat.hidden < kTurnedInOptics;
    point = turnedOut ? seat.type->gunnerOutOpticsPoint : seat.type->gunnerOpticsPoint;
  }
  if (point < 0) return false;
  transform = kIdentityMatrix4;
  transform.position = AnimatePoint(model->memoryLevel, point);
  if (const std::optional<Matrix4> adjustment = CurrentVehicleWorld().CameraAdjustment()) {
    transform = transform * *adjustment;
  }
  return true;
}

int32_t Transport::GetViewLevel(int32_t viewKind) const {
  using namespace transport_crew_optics;
  constexpr int32_t kInsideView = 3;
  if (viewKind != kInsideView) return -1;
  const Person* const unit = CrewMemberOf(CurrentVehicleWorld().CameraUnit());
  if (unit == nullptr) return -1;
  if (Driver() == unit) return GetInsideViewLevel(CrewPositionKind::Driver);
  if (GunnerSeatOf(*this, *unit).type != nullptr) return GetInsideViewLevel(CrewPositionKind::Gunner);
  return GetInsideViewLevel(CrewPositionKind::Cargo);
}
