#pragma once
// What the replay of a player's networked input asks of the world: the
// entities a player steps, their step counters and fixed steps, and the
// actions the player may start. The world answers once it has persons and
// vehicles; until then the stand-in knows no entity, so input is read and
// ignored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/math/vector3.h"
#include "network/messages/network_id.h"

// One action of an input record: its type, its target and its own bytes.
struct InputAction {
  int32_t type = 0;
  NetworkId target;
  std::vector<uint8_t> params;
  bool operator==(const InputAction&) const = default;
};

// An action as offered to the player in the action menu: the record of an
// "UpdateUIAction" entry of the cursor output. The action is named by its
// type (-1 for an entry without one), its target's network id and its
// parameter bytes; the menu entry above it rebuilds the action.
struct OfferedAction {
  InputAction action;
  // Memory points of the target's model the action is taken at; none
  // means the target as a whole.
  std::vector<int32_t> memoryPoints;
  float priority = 0.0f;
  bool show = true;
  bool showWindow = false;
  bool hideOnUse = true;
  bool highlight = false;
  // The user action whose key triggers the entry, or -1.
  int32_t shortcut = -1;
  bool operator==(const OfferedAction&) const = default;
};

// What became of an action the replay handed to an entity. The actions a
// crewed vehicle offers (getting in and out, seats, engine, lights ...)
// are told apart: a player performs one of them per input step, and the
// ones the vehicle did not offer are counted.
enum class ActionStart : uint8_t { kPerformed, kRefused, kVehiclePerformed, kVehicleRefused };

// One entity that replayed input steps.
class SteppedEntity {
 public:
  virtual ~SteppedEntity() = default;
  // The step counter; -1 while not set.
  virtual int32_t StepCounter() const = 0;
  virtual void SetStepCounter(int32_t step) = 0;
  // The entity's steps go on from `step` in the numbering of the player who
  // now steps it (a player getting in as a vehicle's driver, or out).
  virtual void ContinueStepCountingAt(int32_t step) { SetStepCounter(step); }
  // One step of the entity's fixed step length; it may clear the counter
  // to -1.
  virtual void SimulateStep() = 0;
  virtual float FixedStepSeconds() const = 0;
  // True except for a crewed vehicle whose driver is not this player.
  virtual bool IsSteppedByPlayer(int32_t player) const = 0;
  // Whether the entity's controller sends the entity's state itself, so
  // that the replay must not.
  virtual bool ControllerSendsState() const = 0;
  // The backtracking state (update class 4) to the player at once.
  virtual void SendBacktrackingState(int32_t player) = 0;
  // How long before now the player saw the world it gave the input being
  // replayed in (milliseconds); 0 once the replay is over. Shots made in
  // the step are judged at that time.
  virtual void SetInputViewLagMs(int32_t lagMs) { (void)lagMs; }
  // Hands an action to the entity's action operation. The world builds
  // only the action types the player's input allows, on targets that exist
  // and pass the action's own reach check. With `vehicleActionTaken` (the
  // player performed a vehicle action in this input step already) a
  // vehicle action is refused unperformed.
  virtual ActionStart StartAction(int32_t player, const InputAction& action, bool vehicleActionTaken) = 0;
};

class IInputSteppable {
 public:
  virtual ~IInputSteppable() = default;
  // The player's person; null without one.
  virtual SteppedEntity* PersonOf(int32_t player) = 0;
  // The entity the person's unit controls: its vehicle, or the person on
  // foot; null without a unit.
  virtual SteppedEntity* ControlledBy(int32_t player) = 0;

  // The cursor's answers. Each appends the actions `of` offers the
  // player's unit; nothing for an unknown object.
  virtual NetworkId PersonId(int32_t player) = 0;
  virtual NetworkId ControlledId(int32_t player) = 0;
  virtual NetworkId HandsItem(int32_t player) = 0;
  virtual bool InVehicle(int32_t player) = 0;
  virtual bool Exists(const NetworkId& object) = 0;
  virtual void ListActions(int32_t player, const NetworkId& of,
                           std::vector<OfferedAction>& out) = 0;
  virtual std::optional<Vector3> PersonPosition(int32_t player) = 0;
  // The surface actions whose conditions hold for the player at `at`, in
  // the order of the surface's list.
  virtual void SurfaceActions(int32_t player, const std::string& surface, const Vector3& at,
                              std::vector<OfferedAction>& out) = 0;
};

IInputSteppable& NoInputSteppable();

// The advances of an entity's step counter to step n: nothing when n is
// not ahead; a jump for a gap of 61 steps or more (unless the counter is
// -1); else one step at a time. The simulating advance simulates each
// step and sends the backtracking state after it; the counting advance
// (a riding person) only counts and sends after every odd step.
inline constexpr int32_t kStepJumpGap = 61;
// How long before now the player saw each step of a batch: the newest
// step `newestLagMs` back, each older one a step's length further, never
// more than `maxLagMs`.
struct StepViewLag {
  int32_t newestStep = 0;
  int32_t newestLagMs = 0;
  double stepMs = 0.0;
  int32_t maxLagMs = 0;
  int32_t At(int32_t step) const;
};
// With `lag`, each simulated step is told its view lag first.
void SimulateToStep(SteppedEntity& entity, int32_t step, int32_t player, const StepViewLag* lag = nullptr);
void CountToStep(SteppedEntity& entity, int32_t step, int32_t player);
