#pragma once
// One running configured state machine of an entity: its description, the
// current state, the per-machine threshold values its conditions are
// tested against, a time-out and the flags. The owner steps it with
// Update and deletes it once it answers finished.

#include <cstdint>
#include <vector>

#include "config/fsm.h"
#include "core/time.h"
#include "entities/fsm_entity_type.h"

class Entity;

class FSMEntity final : public FSM {
 public:
  // What the class registration makes: no type, no state, no thresholds.
  FSMEntity() = default;
  // In the type's initial state with its entry action pending; every
  // threshold 0.5.
  explicit FSMEntity(FSMEntityType* type);

  // The class record "FSMEntity" saved machines are made again by.
  static const FSMClassRecord& ClassRecord();

  // "curState" by class name, "timeOut", "initNeeded", "isExclusive" and
  // "thresholds". A loading machine resolves the state against its type,
  // which the owner gives it first (SetType).
  LSError Serialize(ParamArchive& archive) override;
  // The type and as many threshold values as its conditions and actions use.
  void SetType(FSMEntityType* type);
  FSMEntityType* GetType() const { return type_.Get(); }

  const char* GetName() const override;
  const char* GetStateName() const override;
  void SetTimeOut(float seconds) override;
  float TimeOutLeft() const override;
  bool TimedOut() const override;
  // A machine of an entity steps only with its owner: without one it
  // answers whether it has finished.
  bool Update(FSMContext* context) override;
  // One step for the owner; true once the machine has finished (or its
  // type has no states).
  bool Update(Entity& owner);
  // Runs the current state's entry action and clears the pending flag.
  void Init(Entity& owner);
  // Without an owner nothing can run.
  void Init() override {}
  const FSMClassRecord* GetClassName() const override { return &ClassRecord(); }
  void SetFlag(bool on) override { flag_ = on; }
  bool GetExclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive) { exclusive_ = exclusive; }

  const std::vector<float>& Thresholds() const { return thresholds_; }
  float Threshold(int32_t index) const;
  void SetThreshold(int32_t index, float value);
  bool InitNeeded() const { return initNeeded_; }
  Time TimeOut() const { return timeOut_; }
  bool Flag() const { return flag_; }

 private:
  [[gnu::always_inline]] inline bool Holds(const FSMEntityCondition& condition,
                                           Entity& owner) const;
  [[gnu::always_inline]] inline void RunIn(const FSMEntityAction& action, Entity& owner);
  [[gnu::always_inline]] inline static void RunOut(const FSMEntityAction& action, Entity& owner);
  [[gnu::always_inline]] inline void RunLink(const FSMEntityLink& link, Entity& owner);
  // Leaves the state for the target; true when the switch finished the
  // machine.
  [[gnu::always_inline]] inline bool SwitchFrom(const FSMEntityType& type,
                                                const FSMEntityState& from, int32_t target,
                                                Entity& owner);
  // The link an immediate transition from the state passes through; null
  // for none.
  [[gnu::always_inline]] inline const FSMEntityLink* PassThroughLink(
      const FSMEntityState& state) const;
  // A value of an index the type uses: the values always cover those
  // (FitThresholds on every change of type), so no bounds test.
  float HeldThreshold(int32_t index) const { return thresholds_.data()[index]; }
  bool HasState() const;
  // The type's count of values, the ones kept and 0.5 for the others.
  void FitThresholds();

  Ref<FSMEntityType> type_;
  std::vector<float> thresholds_;
  Time timeOut_;
  bool initNeeded_ = false;
  bool flag_ = false;
  bool exclusive_ = false;
};
