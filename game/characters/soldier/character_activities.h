#pragma once
// The activities of a character getting into a vehicle's place, of a unit
// getting out of a vehicle, and of a character's gear action. Each is a
// small state machine whose steps are entries of its kind's static tables,
// saved as indices (-1 none); the action context of the played move sends
// it "anim" (0), "cancel" (1) and "getIn" (2). The dedicated server has no
// camera entity, so the fades end at once.

#include <cstdint>
#include <span>

#include "config/param_archive.h"
#include "entities/activity_ui_action.h"
#include "entities/entity_activity.h"
#include "objects/object_link.h"

class Entity;
class IGetOutTransport;
class Man;

// The user-action types of the places (their saved names).
enum class GetInPosition : int32_t { kNone = 0, kDriver = 1, kPilot = 2, kCargo = 3, kTurret = 4 };

// A character getting into a vehicle's place; it sits in the character's
// list and steers it while it runs.
class ActivityGetIn final : public EntityActivity {
 public:
  static constexpr const char* kClassName = "GetIn";
  using State = ActivityState<ActivityGetIn>;

  ActivityGetIn() = default;
  // The place is asked for at once when the vehicle exists; a cargo place
  // with a negative index takes the first free cargo seat.
  ActivityGetIn(Man& character, Object* vehicle, GetInPosition position, Object* turret, int32_t cargoIndex);
  static Ref<EntityActivity> Make() { return Ref<EntityActivity>(new ActivityGetIn()); }

  bool Simulate(Entity& entity, float deltaT, int32_t listIndex) override;
  bool ControlsEntity() const override { return true; }
  void OnAnimationEvent(int32_t event) override;
  const char* ActivityClassName() const override { return kClassName; }
  LSError Serialize(ParamArchive& archive) override;

  // 0 start, 1 idle, 2 wait for the animation, 3 fade, 4 finish.
  static std::span<const State::SimulationStep> SimulationSteps();
  // 0 and 1 idle.
  static std::span<const State::DrawStep> DrawSteps();
  // The index of the current simulation step, -1 for none.
  int32_t SimulationIndex() const;

  Object* Vehicle() const { return vehicle_.Get(); }
  GetInPosition Position() const { return position_; }
  Object* Turret() const { return turret_.Get(); }
  int32_t CargoIndex() const { return cargoIndex_; }
  float FadeOut() const { return fadeOut_; }
  void SetStateIndex(int32_t simulation, int32_t draw);

 private:
  static void StartStep(ActivityGetIn& activity, Entity& entity, float deltaT, int32_t listIndex);
  static void IdleStep(ActivityGetIn&, Entity&, float, int32_t) {}
  static void WaitForAnimationStep(ActivityGetIn& activity, Entity& entity, float deltaT, int32_t listIndex);
  static void FadeStep(ActivityGetIn& activity, Entity& entity, float deltaT, int32_t listIndex);
  static void FinishStep(ActivityGetIn& activity, Entity& entity, float deltaT, int32_t listIndex);
  static void DrawIdle(ActivityGetIn&, Entity&) {}
  void GoTo(State::SimulationStep step) {
    state_.simulation = step;
    state_.draw = &DrawIdle;
  }
  IGetOutTransport* Seats() const;

  ObjectLink vehicle_;
  GetInPosition position_ = GetInPosition::kNone;
  ObjectLink turret_;
  int32_t cargoIndex_ = -1;
  State state_;
  float fadeOut_ = 0.0f;
};

// A unit getting out of a vehicle; it sits in the vehicle's list.
class ActivityGetOut final : public EntityActivity {
 public:
  static constexpr const char* kClassName = "GetOut";

  ActivityGetOut() = default;
  ActivityGetOut(Man& person, bool eject);
  static Ref<EntityActivity> Make() { return Ref<EntityActivity>(new ActivityGetOut()); }
  // The vehicle's get-out request: a second one for the same person only
  // changes `eject`.
  static void Request(Entity& vehicle, Man& person, bool eject);

  bool Simulate(Entity& entity, float deltaT, int32_t listIndex) override;
  const char* ActivityClassName() const override { return kClassName; }
  LSError Serialize(ParamArchive& archive) override;

  Man* Person() const;
  bool Eject() const { return eject_; }
  float FadeOut() const { return fadeOut_; }

 private:
  ObjectLink unit_;
  float fadeOut_ = 0.0f;
  bool eject_ = false;
};

// A character's gear action on a target; it lives until the action ends
// or is cancelled.
class ActivityGear final : public EntityActivity {
 public:
  static constexpr const char* kClassName = "Gear";
  using State = ActivityState<ActivityGear>;

  ActivityGear();
  ActivityGear(Man& character, Object* target);
  static Ref<EntityActivity> Make() { return Ref<EntityActivity>(new ActivityGear()); }

  bool Simulate(Entity& entity, float deltaT, int32_t listIndex) override;
  void OnAnimationEvent(int32_t event) override;
  const char* ActivityClassName() const override { return kClassName; }
  LSError Serialize(ParamArchive& archive) override;

  // 0 and 1 idle, 2 finish.
  static std::span<const State::SimulationStep> SimulationSteps();
  static std::span<const State::DrawStep> DrawSteps();
  int32_t SimulationIndex() const;
  Object* Target() const { return target_.Get(); }

 private:
  static void IdleStep(ActivityGear&, Entity&, float, int32_t) {}
  static void FinishStep(ActivityGear& activity, Entity&, float, int32_t) { activity.state_.Clear(); }
  static void DrawIdle(ActivityGear&, Entity&) {}

  ObjectLink unit_;
  ObjectLink target_;
  State state_;
};

// "GetIn", "GetOut", "Gear" into the registry ("UIAction" registers itself).
void RegisterGettingInActivities(ActivityClassRegistry& registry);
