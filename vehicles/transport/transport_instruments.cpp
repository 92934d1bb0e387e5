// The dashboard's instruments: what each named source of the model's
// animations reads from the vehicle in the visual state being drawn.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>

#include "core/math/scalar.h"
#include "entities/entity_ai_type.h"
#include "landscape/landscape.h"
#include "landscape/landscape_start_up.h"
#include "models/lod_shape.h"
#include "vehicles/crew_brains.h"
#include "vehicles/crew_functor_interfaces.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_animation_sources.h"
#include "vehicles/turret/turret_visual_state.h"

namespace transport_instruments {
namespace {

constexpr float kGravity = 9.80665f;

// Radians from the +z axis towards +x: direction (0, 0, 1) gives 0 and (1, 0, 0) gives about
// 1.571.
float Heading(const Vector3& direction) {
  return std::atan2(direction.x, direction.z);
}

// Within -pi ... pi.
float Wrapped(float angle) {
  // One correction is enough only because the input is the difference of two headings, which stays
  // within two pi either way. Headings 3.0 and -3.0 differ by 6.0, which becomes about -0.283.
  if (angle < -kPi) return angle + 2.0f * kPi;
  if (angle > kPi) return angle - 2.0f * kPi;
  return angle;
}

float InG(float acceleration) {
  return acceleration / kGravity;
}

// The height of the model's lowest point below its origin above the
// terrain under it.
float RadarAltitude(const Transport& vehicle, const TransportVisualState& state) {
  const LODShape* const model = vehicle.GetShape();
  const float lowest = model != nullptr ? model->minMax[0].y : 0.0f;
  // The offset goes through the full transform, so the vehicle's tilt moves the measured point
  // sideways as well as up or down, and the terrain is sampled under the moved point.
  const Vector3 point = state.Transform().TransformPoint(Vector3(0.0f, lowest, 0.0f));
  const Landscape* const landscape = CurrentLandscape();
  // Without a landscape there is no surface to subtract, and the plain height coordinate is
  // returned.
  if (landscape == nullptr) return point.y;
  return point.y - landscape->SurfaceY(point.x, point.z);
}

// The heading still to turn towards the destination of the task of the
// copilot, else the driver; 0 without either or without a destination.
float WaypointDirection(const Transport& vehicle, const TransportVisualState& state) {
  const Person* const person = vehicle.Copilot() != nullptr ? vehicle.Copilot() : vehicle.Driver();
  if (person == nullptr) return 0.0f;
  const std::optional<Vector3> destination = CurrentCrewBrains().TaskDestination(*person);
  if (!destination) return 0.0f;
  const Vector3 toward = (*destination - state.Position()).Normalized();
  // Own heading minus the heading to the destination, so the sign tells the side. A vehicle facing
  // +x with its destination towards +z reads about 1.571; one already facing the destination reads
  // 0.
  return Wrapped(Heading(state.Orientation().Direction()) - Heading(toward));
}

// The primary gunner's weapon heading, else the vehicle's.
float TurretDirection(const Transport& vehicle, const TransportVisualState& state) {
  // The turret lookup is given a mutable vehicle and visual state, hence the casts. Callers pass
  // both as const, so nothing added here may write through them.
  auto& mutableVehicle = const_cast<Transport&>(vehicle);
  TurretContextV context;
  mutableVehicle.FindPrimaryGunnerTurret(const_cast<TransportVisualState&>(state), context);
  // This is the answer when no turret, or no state for it, was found.
  Vector3 direction = state.Orientation().Direction();
  if (context.turret != nullptr && context.turretState != nullptr) {
    Matrix3 turn;
    turn.SetRotationY(context.turretState->yRot);
    Matrix3 elevation;
    elevation.SetRotationX(-context.turretState->xRot);
    // The order matters: the weapon's forward axis is first elevated, then turned with the turret,
    // then carried by the vehicle's orientation. With both angles 0 the result is the vehicle's
    // own direction.
    direction = state.Orientation() * (turn * (elevation * Vector3(0.0f, 0.0f, 1.0f)));
  }
  return Heading(direction);
}

float HorizonBank(const TransportVisualState& state) {
  const Vector3 direction = state.Orientation().Direction();
  const Vector3 right = state.Orientation().Transform(Vector3(direction.z, 0.0f, -direction.x));
  const float size = std::sqrt(right.x * right.x + right.y * right.y);
  // A vehicle pointing straight up or down has no horizontal part to its direction, so the size is
  // 0; returning here keeps it out of the divisions below. The negated test also catches NaN.
  if (!(size > FLT_MIN)) return 0.0f;
  return std::atan2(-right.y / size, right.x / size);
}

}  // namespace
}  // namespace transport_instruments

// Reads the vehicle's present state, while the Fuel instrument reads the visual state it is
// handed. A capacity of 0 gives 0 instead of a division by zero.
float Transport::GetFuelFraction() const {
  const float capacity = Type().Values().fuelCapacity;
  return capacity > 0.0f ? TransportState().fuel / capacity : 0.0f;
}

// New cases should read what they can from the state passed in, not from the vehicle's current
// one, so that the needles agree with the picture being drawn. Angles are in radians, fuel is a
// fraction and the G meters are in multiples of gravity.
float Transport::GetInstrumentValue(VehicleInstrument instrument,
                                    const TransportVisualState& state) const {
  using namespace transport_instruments;
  const Vector3 acceleration = state.Acceleration();
  switch (instrument) {
    case VehicleInstrument::AltRadar:
      return RadarAltitude(*this, state);
    case VehicleInstrument::AltBaro:
      return state.Position().y;
    case VehicleInstrument::Speed:
      return GetSpeedInstrument(state);
    case VehicleInstrument::VertSpeed:
      return state.Speed().y;
    case VehicleInstrument::Rpm:
      return GetRpmInstrument(state);
    case VehicleInstrument::Direction:
      return Heading(state.Orientation().Direction());
    case VehicleInstrument::WaypointDirection:
      return WaypointDirection(*this, state);
    case VehicleInstrument::TurretDir:
      return TurretDirection(*this, state);
    case VehicleInstrument::HatchDriver:
      // The state stores how far the driver is hidden and the hatch shows the opposite: hidden
      // 0.25 reads 0.75.
      return 1.0f - state.driverHidden;
    case VehicleInstrument::DrivingWheel:
      return GetDrivingWheelInstrument(state);
    case VehicleInstrument::HorizonBank:
      return HorizonBank(state);
    case VehicleInstrument::HorizonDive:
      // Rounding can leave a unit vector's y slightly beyond 1, where asin would return NaN; the
      // clamp prevents that. A y of 0.5 gives about 0.524.
      return std::asin(std::clamp(state.Orientation().Direction().y, -1.0f, 1.0f));
    case VehicleInstrument::Fuel: {
      const float capacity = Type().Values().fuelCapacity;
      return capacity > 0.0f ? state.fuel / capacity : 0.0f;
    }
    case VehicleInstrument::GMeter: {
      const float squared = acceleration.SquaredSize();
      // Total acceleration without a sign: 19.6133 along one axis reads 2.
      return squared > FLT_MIN ? InG(std::sqrt(squared)) : 0.0f;
    }
    case VehicleInstrument::GMeterX:
      return InG(state.Orientation().Transform(acceleration).x);
    case VehicleInstrument::GMeterY:
      return InG(state.Orientation().Transform(acceleration).y);
    case VehicleInstrument::GMeterZ:
      return InG(state.Orientation().Transform(acceleration).z);
  }
  // Reached only by a value that none of the cases names.
  return 0.0f;
}
