#pragma once
// What a crewed vehicle asks of the World beyond the entities' services:
// the camera's unit and type and switching them, the player's entity and
// the real player, single-player mode and a suspended player, the person
// view toggle, putting a person back into the World's vehicle lists, and
// the id of an entity category. The World installs itself; until then
// there is no camera or player, the server's mode, and what is handed over
// is dropped, said once in the report log. The World's airports are
// answered as none.

#include <cstdint>
#include <optional>
#include <span>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Entity;
class Person;
class Transport;

// Camera types.
inline constexpr int32_t kCameraInternal = 0;
inline constexpr int32_t kCameraGunner = 1;
inline constexpr int32_t kCameraExternal = 2;
inline constexpr int32_t kCameraGroup = 3;

// An airport as an airplane's autopilot flies to it: the landing point
// (on the ground) and the unit direction from the runway out along the
// approach, the runway from the landing point to its far end, and the
// taxi paths (parking to the runway start, the runway to parking). The
// paths stay valid while the World's airports are not loaded again.
struct AirfieldView {
  Vector3 landingPoint;
  Vector3 landingDirection;
  Vector3 runwayEnd;
  std::span<const Vector3> taxiIn;
  std::span<const Vector3> taxiOff;
  bool shortRunway = false;
};

class VehicleWorld {
 public:
  virtual ~VehicleWorld() = default;
  virtual Entity* CameraUnit() const { return nullptr; }
  // The camera moves to the entity, with the camera type.
  virtual void SwitchCamera(Entity& entity, int32_t cameraType);
  // The first of the two stored camera types while the blend is above a
  // half, else the second.
  virtual int32_t CurrentCameraType() const { return kCameraExternal; }
  // Where the camera is; false without a camera.
  virtual bool CameraPosition(Vector3& position) const { return false; }
  // The camera's effects (its shake and the like) applied to a camera
  // placed on a vehicle; none without a camera.
  virtual void ApplyCameraEffects(Matrix4& camera) const {}
  // The adjustment the camera's placements are multiplied by while the
  // player's option for it is on; none without a camera.
  virtual std::optional<Matrix4> CameraAdjustment() const { return std::nullopt; }
  virtual Entity* PlayerEntity() const { return nullptr; }
  virtual Entity* RealPlayer() const { return nullptr; }
  virtual bool IsSinglePlayer() const { return false; }
  virtual bool PlayerSuspended() const { return false; }
  virtual bool PersonViewToggled() const { return false; }
  // The camera's person view turns on or off; nothing without a camera.
  virtual void TogglePersonView() {}
  // A person leaving a vehicle goes back into the World's lists.
  virtual void AddToVehicleLists(Person& person);
  // A person without a unit thrown out of a vehicle leaves the World's list
  // that holds it.
  virtual void RemoveFromLists(Person& person);
  // Another vehicle of the World whose crew holds the person (a gunner
  // has no crew place to find it by); null for none. Asked only when a
  // person gets in, so it may walk the World.
  virtual Transport* OtherVehicleHolding(const Person& person, const Transport& except) const { return nullptr; }
  // How much the world's walls muffle the vehicle's sounds for the
  // listener outside it (1: not at all); left as given without a listener.
  virtual void GetSoundObstruction(const Transport& vehicle, float& obstruction, float& occlusion) const {}
  // The id of the named entity category (loot, vehicle, ...), added when new.
  virtual int32_t EntityCategoryId(const char* name) { return 0; }
  // The World's airport of the index; none outside its list.
  virtual std::optional<AirfieldView> Airfield(int32_t index) const { return std::nullopt; }
  // The airport best to land on from the position flying along the
  // heading, for the side (the World's side numbers; 4 for any) before
  // the others, short runways only when allowed; -1 without airports.
  virtual int32_t BestAirport(const Vector3& position, const Vector3& heading, int32_t side,
                              bool allowShort) const {
    return -1;
  }
  // The airport whose runway passes nearest the point; -1 without airports.
  virtual int32_t NearestRunway(const Vector3& point) const { return -1; }

 protected:
  static void ReportStandIn();
};

// The installed World, or the stand-in; never null.
VehicleWorld& CurrentVehicleWorld();
// Installs one (null: the stand-in again) and returns the previous.
VehicleWorld* InstallVehicleWorld(VehicleWorld* world);
