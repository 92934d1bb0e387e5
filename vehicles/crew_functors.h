#pragma once
// The functors the vehicle layer walks its crew positions with: each
// looks at one position (or one person, or one turret type), keeps its
// inputs and outputs as members, and answers true to stop the walk. Those
// whose work belongs to later steps (gunner proxies of a model level, the
// sound of the crew, the actions' menu entries) make the same checks and
// find nothing to do until those steps exist.

#include <cfloat>
#include <cstdint>
#include <functional>

#include "core/containers/auto_array.h"
#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "objects/object_scene.h"
#include "vehicles/crew_functor_interfaces.h"

class EntityAI;
class Object;
class ObjectType;
class Texture;
struct HitInfo;

// An action a functor offers: its type, the turret it is for and the
// entry flag the person reports for it.
struct VehicleActionEntry {
  RString type;
  Turret* turret = nullptr;
  int32_t flags = 0;
};
using VehicleActionList = std::function<void(const VehicleActionEntry& entry)>;

// --- ITurretFunc ---

class CanGetInSomeTurret : public ITurretFunc {
 public:
  explicit CanGetInSomeTurret(const Person& unit) : unit_(unit) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const Person& unit_;
};

class CleanUpGunner : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class CountGunnerProxy : public ITurretFunc {
 public:
  CountGunnerProxy(int32_t& counter, int32_t level) : counter_(counter), level_(level) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  int32_t& counter_;
  const int32_t level_;
};

class CrewInTurretFunc : public ITurretFunc {
 public:
  explicit CrewInTurretFunc(ICrewFunc& func) : func_(func) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  ICrewFunc& func_;
};

class DamageGunner : public ITurretFunc {
 public:
  DamageGunner(Object* source, float amount, const RString& ammo) : source_(source), amount_(amount), ammo_(ammo) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  Object* source_;
  const float amount_;
  const RString& ammo_;
};

class EjectAliveGunner : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class EjectDeadGunner : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class EjectGunner : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class FindAliveGunner : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  Person* unit = nullptr;
};

// The highest "commanding" wins; of equals the first visited.
class FindCommander : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  Person* unit = nullptr;
  float best = -FLT_MAX;
};

// The first position whose type is the primary gunner's (or observer's).
class FindPrimaryGunnerTurretFunc : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  TurretContext found;
};
class FindPrimaryGunnerTurretFuncVisualState : public ITurretFuncV {
 public:
  bool operator()(Transport& vehicle, const TurretContextV& context) override;
  TurretContextV found;
};
class FindPrimaryGunnerTurretFuncEx : public ITurretFuncEx {
 public:
  bool operator()(EntityAIFull& entity, const TurretContextEx& context) override;
  TurretContextEx found;
};
class FindPrimaryObserverTurretFunc : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  TurretContext found;
};
class FindPrimaryObserverTurretFuncVisualState : public ITurretFuncV {
 public:
  bool operator()(Transport& vehicle, const TurretContextV& context) override;
  TurretContextV found;
};
class FindPrimaryObserverTurretFuncEx : public ITurretFuncEx {
 public:
  bool operator()(EntityAIFull& entity, const TurretContextEx& context) override;
  TurretContextEx found;
};

// The context of the given turret.
class FindTurretContextFunc : public ITurretFunc {
 public:
  explicit FindTurretContextFunc(const Turret* turret) : turret_(turret) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  TurretContext found;

 private:
  const Turret* turret_;
};
class FindTurretContextFuncVisualState : public ITurretFuncV {
 public:
  explicit FindTurretContextFuncVisualState(const Turret* turret) : turret_(turret) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;
  TurretContextV found;

 private:
  const Turret* turret_;
};

// The context the person sits in; the driver's is the driver position's.
class FindTurretFunc : public ITurretFunc {
 public:
  explicit FindTurretFunc(const Person* person) : person_(person) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  TurretContext found;

 private:
  const Person* person_;
};
class FindTurretFuncVisualState : public ITurretFuncV {
 public:
  explicit FindTurretFuncVisualState(const Person* person) : person_(person) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;
  TurretContextV found;

 private:
  const Person* person_;
};

class GetGetInTurretActionsLeader : public ITurretFunc {
 public:
  GetGetInTurretActionsLeader(const VehicleActionList& actions, const Person& person)
      : actions_(actions), person_(person) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const VehicleActionList& actions_;
  const Person& person_;
};

class GetGunnerCost : public ITurretFunc {
 public:
  explicit GetGunnerCost(float& total) : total_(total) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  float& total_;
};

class GetMoveToTurretActions : public ITurretFunc {
 public:
  GetMoveToTurretActions(const VehicleActionList& actions, const Person& unit, int32_t positionMask)
      : actions_(actions), unit_(unit), positionMask_(positionMask) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const VehicleActionList& actions_;
  const Person& unit_;
  const int32_t positionMask_;
};

class GunnerFlagTexture : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
  Texture* texture = nullptr;
};

class IsAbleToFireTurret : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

class IsBetterCommander : public ITurretFunc {
 public:
  explicit IsBetterCommander(float commanding) : commanding_(commanding) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const float commanding_;
};

// Whether a crew member is of an enemy side of the unit getting in.
class IsCrewEnemyInside : public ICrewFunc {
 public:
  explicit IsCrewEnemyInside(const Person& unit) : unit_(unit) {}
  bool operator()(Person& person) override;

 private:
  const Person& unit_;
};

// Whether a side is the enemy of the asker.
using SideRelation = std::function<bool(int32_t side)>;
class IsEnemyFunc : public ITurretFunc {
 public:
  explicit IsEnemyFunc(const SideRelation& isEnemy) : isEnemy_(isEnemy) {}
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;

 private:
  const SideRelation& isEnemy_;
};

class IsSomeGunner : public ITurretFunc {
 public:
  bool operator()(EntityAIFull& entity, const TurretContext& context) override;
};

// --- ITurretFuncV: gunner proxies of a model level ---

class GetGunnerComplexity : public ITurretFuncV {
 public:
  GetGunnerComplexity(int32_t& sum, int32_t level, bool skipHidden)
      : sum_(sum), level_(level), skipHidden_(skipHidden) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;

 private:
  int32_t& sum_;
  const int32_t level_;
  const bool skipHidden_;
};

class GetGunnerProxy : public ITurretFuncV {
 public:
  GetGunnerProxy(int32_t countdown, int32_t level) : countdown_(countdown), level_(level) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;
  Person* person = nullptr;
  int32_t proxyTurretIndex = -1;

 private:
  int32_t countdown_;
  const int32_t level_;
};

class GunnerCanBeHit : public ITurretFuncV {
 public:
  using Collector = std::function<void(Person& gunner, float hidden)>;
  GunnerCanBeHit(const Collector& collector, int32_t level) : collector_(collector), level_(level) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;

 private:
  const Collector& collector_;
  const int32_t level_;
};

// A gunner the level places (and, with the skip flag, shows) is
// preloaded for the distance; the all-ready flag is cleared while he is
// not yet.
class PreloadGunner : public ITurretFuncV {
 public:
  PreloadGunner(bool& allReady, int32_t level, float distance, bool skipHidden)
      : allReady_(allReady), level_(level), distance_(distance), skipHidden_(skipHidden) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;

 private:
  bool& allReady_;
  const int32_t level_;
  const float distance_;
  const bool skipHidden_;
};

// What drawing a crew person hands on: the vehicle's world transform and
// the draw call's pass, flags and parameters.
struct CrewDrawArguments {
  Matrix4 vehicleTransform = kIdentityMatrix4;
  int32_t pass = 0;
  int32_t flags = 0;
  ObjectDrawParameters parameters;
};

// A gunner the level places (and, with the skip flag, shows) joins the
// scene at his seat; playing a precise get-in where his turret asks for
// it, at the model's origin.
class PrepareGunnerForDrawing : public ITurretFuncV {
 public:
  PrepareGunnerForDrawing(int32_t level, bool skipHidden, const CrewDrawArguments& arguments)
      : level_(level), skipHidden_(skipHidden), arguments_(arguments) {}
  bool operator()(Transport& vehicle, const TurretContextV& context) override;

 private:
  const int32_t level_;
  const bool skipHidden_;
  const CrewDrawArguments& arguments_;
};

// --- ITurretFuncEx ---

class SimulateGunnerFunc : public ITurretFuncEx {
 public:
  SimulateGunnerFunc(float deltaT, int32_t importance) : deltaT_(deltaT), importance_(importance) {}
  bool operator()(EntityAIFull& entity, const TurretContextEx& context) override;

 private:
  const float deltaT_;
  const int32_t importance_;
};

// --- ITurretTypeFunc ---

class HasPrimaryObserver : public ITurretTypeFunc {
 public:
  bool operator()(const TransportType& vehicleType, const TurretType& type, const AutoArray<int32_t>& path) override;
};

class ScanWeaponRange : public ITurretTypeFunc {
 public:
  explicit ScanWeaponRange(float& maximum) : maximum_(maximum) {}
  bool operator()(const TransportType& vehicleType, const TurretType& type, const AutoArray<int32_t>& path) override;

 private:
  float& maximum_;
};

// --- ICrewFunc ---

class CrewSoundFunc : public ICrewFunc {
 public:
  CrewSoundFunc(float argument, Transport& vehicle) : argument_(argument), vehicle_(vehicle) {}
  bool operator()(Person& person) override;

 private:
  const float argument_;
  Transport& vehicle_;
};

class EjectCrewFunctor : public ICrewFunc {
 public:
  explicit EjectCrewFunctor(Transport& vehicle) : vehicle_(vehicle) {}
  bool operator()(Person& person) override;

 private:
  Transport& vehicle_;
};

class EjectRemainingFunc : public ICrewFunc {
 public:
  explicit EjectRemainingFunc(Transport& vehicle) : vehicle_(vehicle) {}
  bool operator()(Person& person) override;

 private:
  Transport& vehicle_;
};

// Whether a position's turret type has a gunner proxy in the level; the
// proxies come with the model binding.
bool HasGunnerProxy(const TurretType* type, int32_t level);
// A turret hides its gunner while its hidden value is above 0.1.
bool IsGunnerHidden(const TurretVisualState* state);
