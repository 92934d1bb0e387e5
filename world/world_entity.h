#pragma once
// What the World's entity lists keep on and ask of a simulated entity: the
// delete flag, the list that holds it, its precision class, its sleeping
// and out-of-simulation requests, its simulation periods and accumulators,
// and the hooks the lists run. The entity layer's Entity takes this place
// once it exists; until then the World's lists hold these.

#include <cstdint>

#include "core/math/vector3.h"
#include "objects/object_variants.h"

class EntityList;
class World;

class WorldEntity : public ObjectTyped {
 public:
  // The top bit of the flags word.
  static constexpr uint32_t kDeleteFlag = 0x80000000u;
  // The precision byte before any step pass gave one.
  static constexpr uint8_t kNoPrecision = 4;
  // The out state.
  static constexpr int8_t kInSimulation = 0;
  static constexpr int8_t kLeaving = 1;
  static constexpr int8_t kOut = 2;
  // Periods above this go to the very slow list.
  static constexpr float kSlowPeriodLimit = 10.0f;

  WorldEntity(LODShape* shape, ObjectType* type, const CreationRecord& record);
  ~WorldEntity() override;
  WorldEntity(const WorldEntity&) = delete;
  WorldEntity& operator=(const WorldEntity&) = delete;

  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::Entity || ObjectTyped::IsKindOf(kind);
  }

  // --- what the lists read and write ---
  uint32_t Flags() const { return flags_; }
  bool IsDeleted() const { return (flags_ & kDeleteFlag) != 0; }
  EntityList* ListLink() const { return list_; }
  uint8_t PrecisionByte() const { return precision_; }
  void SetPrecisionByte(uint8_t precision) { precision_ = precision; }
  bool IsSleeping() const { return sleeping_; }
  bool FallsAsleep() const { return fallsAsleep_; }
  bool IsWaking() const { return wakeUp_; }
  int8_t OutState() const { return outState_; }
  float SimulationPeriod() const { return simulationPeriod_; }
  void SetSimulationPeriod(float seconds) { simulationPeriod_ = seconds; }
  float SimulationAccumulator() const { return simulationAccumulator_; }
  float AIPeriod() const { return aiPeriod_; }
  void SetAIPeriod(float seconds) { aiPeriod_ = seconds; }
  bool IsSimulationDisabled() const { return simulationDisabled_; }
  void SetSimulationDisabled(bool disabled) { simulationDisabled_ = disabled; }

  // --- requests, carried out at the next clean-up of the entity's list ---
  // Marks the entity for deletion once and queues it.
  void SetDelete();
  // Asks to leave simulation for the World's out list.
  void RequestMoveOut();
  // Asks to leave the list for a sleeping set.
  void RequestSleep();
  // A listed entity queues itself in its list; a sleeping one that no list
  // holds goes through the World's moving-out list.
  void RequestMoveOutOrDelete();

  // --- hooks of the World's lists ---
  virtual void PreSimulate() {}
  virtual void PostSimulate() {}
  virtual void OnWorldReset() {}
  virtual void OnMovedOut() {}
  virtual void OnRemovedFromWorld() {}
  // Characters and the other AI entities sleep in their own set and wake
  // into the slow list.
  virtual bool IsEntityAI() const { return false; }
  // The precision class for these observers, 0 (visible near) to 3
  // (invisible far): a sleeping entity is 3; otherwise the squared distance
  // to the nearest observer (less the entity's size when that is at least a
  // fifth of the distance) against the current view distance V: above
  // (V + 500)^2 3, above V^2 2, above min(0.3 V, 100)^2 1, else 0.
  virtual int GetPrecision(const Vector3* observers, int count) const;
  // The entity's own steps.
  virtual void Simulate(float deltaT, int flag) {}
  virtual void SimulateAI(float deltaT, int flag) {}
  // The game time in seconds at which it died; negative while alive.
  virtual double DeathTime() const { return -1.0; }

  // --- the step functions the passes drive the lists with ---
  using StepFunction = void (*)(WorldEntity& entity, float deltaT, int precision);
  // Accumulates and steps once when the period is reached, at most a period.
  static void SimulateOptimized(WorldEntity& entity, float deltaT, int precision);
  // The frame's remainder: an entity without a period steps with all it has.
  static void SimulateOptimizedOrRest(WorldEntity& entity, float deltaT, int precision);
  // Whole periods while the accumulator holds one.
  static void SimulateFastOptimized(WorldEntity& entity, float deltaT, int precision);
  // Steps of at most a period while more than 1e-4 s is held.
  static void SimulateFastRest(WorldEntity& entity, float deltaT, int precision);
  static void SimulateAIOptimized(WorldEntity& entity, float deltaT, int precision);
  static void SimulateAIRest(WorldEntity& entity, float deltaT, int precision);
  static void SimulateRest(WorldEntity& entity, float deltaT, int precision);

 private:
  friend class EntityList;
  friend class EntitiesDistributed;
  friend class EntityIdIndex;
  friend class World;

  uint32_t flags_ = 0;
  EntityList* list_ = nullptr;
  uint8_t precision_ = kNoPrecision;
  bool sleeping_ = false;
  bool fallsAsleep_ = false;
  bool wakeUp_ = false;
  int8_t outState_ = kInSimulation;
  bool simulationDisabled_ = false;
  float simulationPeriod_ = 0.0f;
  float simulationAccumulator_ = 0.0f;
  float aiPeriod_ = 0.0f;
  float aiAccumulator_ = 0.0f;
  // Bookkeeping of the lists: whether it waits in its list's queue, whether
  // the running clean-up takes it out, its slot in the out list, and how
  // many of the containers the id search covers hold it (under which id).
  bool queued_ = false;
  bool takenOut_ = false;
  int32_t outSlot_ = -1;
  int32_t searchedIn_ = 0;
  int64_t indexedId_ = 0;
};
