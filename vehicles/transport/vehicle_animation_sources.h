#pragma once
// The animation sources a vehicle type makes by name: the instruments of
// its dashboard, each read from the vehicle for the state being animated,
// and the body, gun and hatch of a turret addressed by its path (indexes
// from the vehicle's turrets down).

#include <cstdint>
#include <utility>

#include "core/containers/auto_array.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/animation_source.h"

class TransportType;
class TurretType;

// The dashboard instruments, in the order of their source names.
enum class VehicleInstrument : int32_t {
  AltRadar,
  AltBaro,
  Speed,
  VertSpeed,
  Rpm,
  Direction,
  WaypointDirection,
  TurretDir,
  HatchDriver,
  DrivingWheel,
  HorizonBank,
  HorizonDive,
  Fuel,
  GMeter,
  GMeterX,
  GMeterY,
  GMeterZ,
};
inline constexpr int32_t kVehicleInstrumentCount = 17;

// The instrument's source name ("altradar" ... "gmeterz").
const char* VehicleInstrumentName(VehicleInstrument instrument);
// The instrument a source name stands for (exact text); false for none.
bool FindVehicleInstrument(const char* name, VehicleInstrument& out);
// A source that reads the instrument from the vehicle it animates.
Ref<AnimationSource> MakeInstrumentSource(VehicleInstrument instrument);

enum class TurretSourcePart : int32_t { Body, Gun, Hatch };

// The turn (body), the elevation (gun) or how far the gunner is turned
// out, which opens the hatch (hatch), of the turret state at the path; 0
// when the vehicle has no turret there.
class AnimationSourceTurret final : public AnimationSource {
 public:
  AnimationSourceTurret(RString name, TurretSourcePart part, AutoArray<int32_t> path)
      : AnimationSource(std::move(name)), part_(part), path_(std::move(path)) {}
  float GetPhase(const ObjectVisualState& state, const Entity& entity) const override;
  TurretSourcePart Part() const { return part_; }
  const AutoArray<int32_t>& Path() const { return path_; }

 private:
  TurretSourcePart part_;
  AutoArray<int32_t> path_;
};

// The first turret source of that name (case ignored) in the type's tree,
// depth first: the turret's body, gun, then hatch name; null for none.
Ref<AnimationSource> FindTurretAnimationSource(const TransportType& type, const char* name);
