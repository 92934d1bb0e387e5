#pragma once
// Creating a world entity ("vehicle": anything simulated, from a car to an
// item) from its type name at a position, for scripts, the loot economy and
// destruction effects: the entity is made from its type, refused when it is
// a crewed vehicle without a model or, where asked, an AI unit; oriented,
// placed (on the surface, at its height above the terrain, in flight),
// finished, filed into the World's list of its kind, announced to the
// network and the navigation mesh updated around it.
//
// The kinds and operations of the entity and of the World the creation
// needs come through `VehicleCreationWorld`; `WorldVehicleCreation` is the
// running World's, whose kinds not built yet answer as absent.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"

class Object;
class World;

namespace missions {

// The special placements of a creation; only kFly has an effect here.
enum class PlacementSpecial : int32_t { kNone = 0, kCargo = 1, kFly = 2, kForm = 3, kCanCollide = 4 };

// The numbers a network creation names the World's list by.
inline constexpr int32_t kSlowVehiclesList = 6;
inline constexpr int32_t kVehiclesList = 0;
inline constexpr int32_t kParticleSourcesList = 7;
inline constexpr int32_t kAnimalsList = 1;
// A shot is created on the network by its class number instead.
inline constexpr int32_t kShotClassNumber = 1;

// What the creation needs to know and do of the entity and of the World.
class VehicleCreationWorld {
 public:
  enum class Kind { kEntityAI, kShot, kParticleSource, kOther };

  virtual ~VehicleCreationWorld() = default;

  // The World's creation without an AI brain: the entity of the type with
  // the next object id; null for a type name that names no entity type.
  virtual Object* Create(const char* typeName) = 0;
  // Gives back an entity that was made and is not kept.
  virtual void Discard(Object& entity) = 0;
  // The surface's height at (x, z): the sea's where it lies above the
  // ground.
  virtual float SurfaceHeight(float x, float z) = 0;

  virtual Kind KindOf(Object& entity) = 0;
  virtual bool IsInventoryItem(Object& entity) = 0;
  virtual bool IsLightAI(Object& entity) = 0;
  // A crewed vehicle whose model is missing or has no levels of detail.
  virtual bool IsTransportWithoutModel(Object& entity) = 0;
  virtual bool HasBrain(Object& entity) = 0;
  // The type is an item type or derives from the class "Static".
  virtual bool IsItemOrStatic(Object& entity) = 0;
  // The type derives from the class "Air".
  virtual bool IsAir(Object& entity) = 0;

  // The entity's own placement on the surface; it adjusts the transform.
  virtual void PlaceOnSurface(Object& entity, Matrix4& transform) = 0;
  virtual void SetTransform(Object& entity, const Matrix4& transform) = 0;
  // Puts an aircraft into flight; the height above the position it starts
  // at.
  virtual float StartFlight(Object& entity) = 0;
  // The height an aircraft keeps by itself when it flies; 0 for one that
  // does not fly by itself (no entity does yet).
  virtual float FlyingHeight(Object& entity) { return 0.0f; }

  // The finishing steps.
  virtual void CreateAIAgent(Object& entity) = 0;
  virtual void InitPlacement(Object& entity, const Matrix4& transform) = 0;
  // The engine entity event of bit 2, when the entity's event mask holds it.
  virtual void SendEngineEvent2(Object& entity) = 0;
  // Entity event 13 ("Init").
  virtual void RaiseInit(Object& entity) = 0;

  // The filing.
  virtual void SetGroundLocation(Object& entity, const Matrix4& transform) = 0;
  virtual void AddSlowVehicle(Object& entity) = 0;
  virtual void SetStatic(Object& entity, bool on) = 0;
  virtual void AddVehicle(Object& entity) = 0;
  virtual void AddFastVehicle(Object& entity) = 0;
  virtual void AddParticleSource(Object& entity) = 0;
  virtual void AddAnimal(Object& entity) = 0;

  // The network.
  virtual bool Multiplayer() = 0;
  // The entity's network counterpart in the list, with an empty name and id -1.
  virtual void AnnounceInList(Object& entity, int32_t list) = 0;
  virtual void AnnounceByClass(Object& entity, int32_t classNumber) = 0;

  virtual bool AffectsNavMesh(Object& entity) = 0;
  virtual void UpdateNavMeshAround(Object& entity) = 0;
};

// Creates the entity of typeName; null when none was made or it was
// refused. The World's list holds the entity; the answer is not counted.
//
// Keep height keeps the position's height above the surface: h = y -
// surface(x, z); an entity placed on the surface by its own placement is
// raised by h from where it placed itself, any other stands at surface(x,
// z) + h (not y + h, which would put it under the terrain).
Object* CreateVehicle(VehicleCreationWorld& world, const Vector3& position, const char* typeName,
                      bool localOnly, bool finish, PlacementSpecial special, bool refuseAIUnits,
                      bool keepHeight, const Vector3& direction, const Vector3& up,
                      bool createAIAgent, bool placeOnSurface, bool updateNavigation);

// The running World's kinds and operations; null answers for what is not
// there.
class WorldVehicleCreation final : public VehicleCreationWorld {
 public:
  Object* Create(const char* typeName) override;
  void Discard(Object& entity) override;
  float SurfaceHeight(float x, float z) override;
  Kind KindOf(Object& entity) override;
  bool IsInventoryItem(Object& entity) override;
  bool IsLightAI(Object& entity) override;
  bool IsTransportWithoutModel(Object& entity) override;
  bool HasBrain(Object& entity) override;
  bool IsItemOrStatic(Object& entity) override;
  bool IsAir(Object& entity) override;
  void PlaceOnSurface(Object& entity, Matrix4& transform) override;
  void SetTransform(Object& entity, const Matrix4& transform) override;
  float StartFlight(Object& entity) override;
  void CreateAIAgent(Object& entity) override;
  void InitPlacement(Object& entity, const Matrix4& transform) override;
  void SendEngineEvent2(Object& entity) override;
  void RaiseInit(Object& entity) override;
  void SetGroundLocation(Object& entity, const Matrix4& transform) override;
  void AddSlowVehicle(Object& entity) override;
  void SetStatic(Object& entity, bool on) override;
  void AddVehicle(Object& entity) override;
  void AddFastVehicle(Object& entity) override;
  void AddParticleSource(Object& entity) override;
  void AddAnimal(Object& entity) override;
  bool Multiplayer() override;
  void AnnounceInList(Object& entity, int32_t list) override;
  void AnnounceByClass(Object& entity, int32_t classNumber) override;
  bool AffectsNavMesh(Object& entity) override;
  void UpdateNavMeshAround(Object& entity) override;
};

// The casts other routines use: the object when its run-time class is the
// named one or derives from it, else null (null for null). The particle
// sources and shots are not built yet: those casts answer null.
Object* CastToParticleSource(Object* object);
Object* CastToInventoryItem(Object* object);
Object* CastToLightAI(Object* object);
Object* CastToShot(Object* object);

// Puts an aircraft into flight and answers the height above its position
// it starts at; the aircraft layer installs it. Without it (or for an
// entity that is no aircraft it knows) nothing flies and the height is 0.
using AircraftFlightStart = float (*)(Object& entity);
void InstallAircraftFlightStart(AircraftFlightStart start);

}  // namespace missions
