#pragma once
// The activity of a user action a character performs through an animation
// ("UIAction"), the saveable pair of member-function steps activities keep
// (ActivityState), and the archive form of an event that refers to an
// activity (ActivityEvent).

#include <cstddef>
#include <cstdint>
#include <span>

#include "banks/streams/load_save_error.h"
#include "config/param_archive.h"
#include "config/serialize_class.h"
#include "core/links/llink.h"
#include "core/ref_count.h"
#include "entities/entity_activity.h"

class Entity;

// A user action that an activity carries out; the actions themselves, and
// who performs them, come with the characters' layer.
class EntityUserAction : public RefCount {
 public:
  virtual ~EntityUserAction() = default;
  // Carried out by the person's action performer.
  virtual void Perform(Entity& performer) = 0;
  virtual LSError Serialize(ParamArchive& archive) { return LSOK; }
};

// What the user-action activity asks of the characters' layer: a saved
// action made again, and the performer of a person's actions. The stand-in
// makes no action and finds no performer.
class UserActionServices {
 public:
  virtual ~UserActionServices() = default;
  virtual Ref<EntityUserAction> CreateFromArchive(ParamArchive& archive) { return Ref<EntityUserAction>(); }
  virtual Entity* ActionPerformer(Entity& person) { return nullptr; }
};
UserActionServices& TheUserActionServices();
// Installing null goes back to the stand-in; returns the previous one.
UserActionServices* InstallUserActionServices(UserActionServices* services);

// The two steps of an activity of class T, each a step function of T's
// from one of T's two tables (null: none). The archive stores the steps as
// indices into the tables: T::SimulationSteps() and T::DrawSteps().
template <typename T>
class ActivityState final : public SerializeClass {
 public:
  using SimulationStep = void (*)(T& activity, Entity& person, float deltaT, int32_t listIndex);
  using DrawStep = void (*)(T& activity, Entity& person);

  SimulationStep simulation = nullptr;
  DrawStep draw = nullptr;

  void Clear() {
    simulation = nullptr;
    draw = nullptr;
  }

  // "simulation" and "draw" (both required): the index of the step in its
  // table, -1 for none. A loaded index outside its table reads as none.
  LSError Serialize(ParamArchive& archive) override {
    int32_t simulationIndex = IndexOf(T::SimulationSteps(), simulation);
    int32_t drawIndex = IndexOf(T::DrawSteps(), draw);
    if (archive.IsLoading() && archive.GetPass() != 1) return LSOK;
    if (const LSError error = archive.SerializeInt("simulation", simulationIndex, 1); error != LSOK) return error;
    if (const LSError error = archive.SerializeInt("draw", drawIndex, 1); error != LSOK) return error;
    if (archive.IsLoading()) {
      simulation = At(T::SimulationSteps(), simulationIndex);
      draw = At(T::DrawSteps(), drawIndex);
    }
    return LSOK;
  }

 private:
  template <typename Step>
  static int32_t IndexOf(std::span<const Step> table, Step step) {
    if (step == nullptr) return -1;
    for (size_t i = 0; i < table.size(); ++i) {
      if (table[i] == step) return static_cast<int32_t>(i);
    }
    return -1;
  }
  template <typename Step>
  static Step At(std::span<const Step> table, int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < table.size() ? table[static_cast<size_t>(index)] : nullptr;
  }
};

// A user action performed through a character's animation: once the
// animation puts it in state 2 the next step performs the action and the
// activity ends.
class ActivityUIAction final : public EntityActivity {
 public:
  static constexpr const char* kClassName = "UIAction";
  // The state that finishes it and the one that performs on the next step.
  static constexpr int32_t kFinished = 1;
  static constexpr int32_t kPerform = 2;

  explicit ActivityUIAction(Ref<EntityUserAction> action = Ref<EntityUserAction>());
  static Ref<EntityActivity> Make() { return Ref<EntityActivity>(new ActivityUIAction()); }
  // Registers "UIAction" with the activity classes.
  static void Register(ActivityClassRegistry& registry);

  void Init(int32_t state) override;
  // The simulation step when there is one; whether a step remains.
  bool Simulate(Entity& person, float deltaT, int32_t listIndex) override;
  const char* ActivityClassName() const override { return kClassName; }
  // "activityType", the action as "action" (min. version 1) and the steps
  // as "state" (min. version 1, required).
  LSError Serialize(ParamArchive& archive) override;

  EntityUserAction* Action() const { return action_.Get(); }
  const ActivityState<ActivityUIAction>& State() const { return state_; }

  // The tables the saved step indices refer to: 0 and 1 the no-op step, 2
  // the perform step; the draw table's 0 the no-op step.
  static std::span<const ActivityState<ActivityUIAction>::SimulationStep> SimulationSteps();
  static std::span<const ActivityState<ActivityUIAction>::DrawStep> DrawSteps();

 private:
  static void SimulateNothing(ActivityUIAction&, Entity&, float, int32_t) {}
  static void DrawNothing(ActivityUIAction&, Entity&) {}
  static void PerformStep(ActivityUIAction& activity, Entity& person, float deltaT, int32_t listIndex);

  Ref<EntityUserAction> action_;
  ActivityState<ActivityUIAction> state_;
};

// An event that refers to a running activity, saved by the activity's
// class name; a load finds the activity through its class (the user-action
// and getting-in kinds are never found, so their links stay empty).
class ActivityEvent : public SerializeClass {
 public:
  LLink<EntityActivity> activity;
  LSError Serialize(ParamArchive& archive) override;
};
