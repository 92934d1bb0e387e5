#pragma once
// Ambient life: small creatures of configured types kept around the camera.
// Each area of a world's "Ambient" class has a radius, a budget computed
// from the surroundings and its species with their costs and chances; it
// spawns creatures inside its radius until the budget is used up, and a
// creature it spawned lives while it stays inside. The dedicated server
// never loads an area, so its manager stays empty.

#include <cstdint>
#include <vector>

#include "banks/streams/load_save_error.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "core/strings/rstring.h"
#include "entities/entity_world.h"
#include "exprscript/simple_expression.h"
#include "objects/object_link.h"

class Entity;
class EntityType;
class ParamArchive;
class ParamEntry;
class World;

// The camera position an area is asked with: a camera not yet placed has
// every coordinate at +FLT_MAX (or -FLT_MAX).
Vector3 UnsetAmbientCamera();
bool IsAmbientCameraUnset(const Vector3& camera);

// What ambient life asks of the layers around it. The stand-in: types from
// the program's type bank, every model ready, the ground of the World's
// Landscape, creatures made through the World into its vehicle lists, the
// program's random numbers and no input (so no debug switch).
class AmbLifeServices {
 public:
  virtual ~AmbLifeServices() = default;
  // Null when the type cannot be made.
  virtual Ref<EntityType> CreateType(const char* className);
  // Whether the type's model may be shown at the distance (metres).
  virtual bool IsReadyAtDistance(EntityType& type, float distance) { return true; }
  virtual float SurfaceYAboveWater(World& world, float x, float z);
  // An entity of the type at the transform, at rest, added to the World;
  // null when none can be made.
  virtual Entity* CreateEntityAt(World& world, EntityType& type, const Matrix4& transform);
  // A number in [0, 1).
  virtual float Random();
  // Whether the input's debug switch 1 was pressed since the last look
  // (the look clears it).
  virtual bool TakeDebugSwitch();
};
AmbLifeServices& TheAmbLifeServices();
// Installing null puts the stand-in back; returns the previous one.
AmbLifeServices* InstallAmbLifeServices(AmbLifeServices* services);

// The area a creature belongs to. Areas are counted; a creature holds a
// plain pointer (its ambient controller), which the area clears when it
// goes before the creature.
class IAmbLifeArea : public AmbientController, public RefCount {
 public:
  // The budget filled at once.
  virtual void Init(const Vector3& camera) = 0;
  // The species cost of the entity given back (1 for a type of no species).
  virtual float OnEntityDeleted(const Vector3& camera, Entity& entity) = 0;
  virtual bool IsInside(const Vector3& camera, const Entity& entity) const = 0;
  // How strongly a creature should move away from the camera, 0 to 1.
  virtual float GetLeaveFactor(const Vector3& camera, const Entity& entity) const = 0;
  // The periodic refill.
  virtual void Simulate(const Vector3& camera, float deltaT) = 0;
  virtual RString GetName() const = 0;

  // The entity's hooks: the camera object's position is the centre; with
  // no camera object a creature keeps living.
  bool MayLive(Entity& entity, Object* camera) override;
  void OnDelete(Entity& entity, Object* camera) override;
  float LeaveFactor(const Entity& entity, const Object* camera) override;
};

struct AmbLifeSpecies {
  // Null when the type could not be made: the species is passed over.
  Ref<EntityType> type;
  float cost = 0.0f;
  SimpleExpressionCode probability;
};

class AmbLifeArea final : public IAmbLifeArea {
 public:
  // Refill period, seconds, and the most creatures one refill spawns.
  static constexpr float kRefillPeriod = 0.1f;
  static constexpr int kRefillSpawns = 3;
  // How far outside the radius a creature may go before it is taken away.
  static constexpr float kInsideFactor = 1.1f;
  // The budget's factor while the abundant-life switch is on.
  static constexpr float kAbundantFactor = 10.0f;

  // From the area's configuration class; expressions that do not compile
  // and types that cannot be made are reported and leave the area usable.
  AmbLifeArea(World& world, const ParamEntry& areaClass);
  ~AmbLifeArea() override;

  void Init(const Vector3& camera) override;
  float OnEntityDeleted(const Vector3& camera, Entity& entity) override;
  bool IsInside(const Vector3& camera, const Entity& entity) const override;
  float GetLeaveFactor(const Vector3& camera, const Entity& entity) const override;
  void Simulate(const Vector3& camera, float deltaT) override;
  RString GetName() const override { return name_; }
  // Creatures it spawned and those a load gives it are let go of first
  // when the area goes.
  void OnAttach(Entity& entity) override;
  // The name under "name".
  LSError Serialize(ParamArchive& archive) override;

  // The cost code's value at the camera, times 10 with abundant life.
  float Budget(const Vector3& camera) const;
  // At most `spawns` creatures while the budget is above the current cost,
  // stopping at the first spawn that makes nothing; nothing while the
  // camera is unset.
  void Refill(const Vector3& camera, bool atEdge, int spawns);
  // One creature of the chosen species (chosen first when none is): false
  // when nothing was made.
  bool SpawnOne(const Vector3& camera, bool atEdge, float budget);

  float Radius() const { return radius_; }
  float CurrentCost() const { return currentCost_; }
  float Surplus() const { return surplus_; }
  int ChosenSpecies() const { return chosenSpecies_; }
  const std::vector<AmbLifeSpecies>& Species() const { return species_; }
  const std::vector<int>& UsedVariables() const { return usedVariables_; }

 private:
  void ChooseSpecies(const Vector3& camera);
  float HorizontalDistance(const Vector3& camera, const Entity& entity) const;

  World& world_;
  RString name_;
  float radius_ = 0.0f;
  float currentCost_ = 0.0f;
  SimpleExpressionCode costCode_;
  std::vector<AmbLifeSpecies> species_;
  std::vector<int> usedVariables_;
  int chosenSpecies_ = -1;
  float surplus_ = 0.0f;
  float refillTimer_ = 0.0f;
  // The creatures this area drives, so that it lets go of them first.
  std::vector<ObjectLink> driven_;
};

class IAmbLifeManager {
 public:
  virtual ~IAmbLifeManager() = default;
  virtual void Load(const ParamEntry& ambientClass) = 0;
  virtual void Clear() = 0;
  virtual void Init(const Vector3& camera) = 0;
  virtual void Simulate(const Vector3& camera, float deltaT) = 0;
  // The first area of the name (ASCII, any case); null when none.
  virtual IAmbLifeArea* FindArea(const char* name) const = 0;
};

class AmbLifeManager final : public IAmbLifeManager {
 public:
  explicit AmbLifeManager(World& world) : world_(world) {}
  ~AmbLifeManager() override { Clear(); }
  AmbLifeManager(const AmbLifeManager&) = delete;
  AmbLifeManager& operator=(const AmbLifeManager&) = delete;

  // The areas of the class's member classes that have no "position"; none
  // on the dedicated server.
  void Load(const ParamEntry& ambientClass) override;
  void Clear() override;
  void Init(const Vector3& camera) override;
  // The debug switch toggles abundant life ("A lot of life On" / "Off"),
  // then each area refills.
  void Simulate(const Vector3& camera, float deltaT) override;
  IAmbLifeArea* FindArea(const char* name) const override;

  const std::vector<Ref<IAmbLifeArea>>& Areas() const { return areas_; }

 private:
  World& world_;
  std::vector<Ref<IAmbLifeArea>> areas_;
};
