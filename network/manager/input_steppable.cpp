/*
 * Advances an entity's step counter to a requested step, either simulating each step or merely
 * counting it. Both ways share the same tests for a step that is not ahead and for a gap too large
 * to walk through.
 */
#include "network/manager/input_steppable.h"

#include <algorithm>
#include <cmath>

#include "app/app_links.h"

namespace {

class StandInInputSteppable final : public IInputSteppable {
 public:
  SteppedEntity* PersonOf(int32_t) override { return Report<SteppedEntity*>(nullptr); }
  SteppedEntity* ControlledBy(int32_t) override { return Report<SteppedEntity*>(nullptr); }
  NetworkId PersonId(int32_t) override { return Report(NetworkId{}); }
  NetworkId ControlledId(int32_t) override { return Report(NetworkId{}); }
  NetworkId HandsItem(int32_t) override { return Report(NetworkId{}); }
  bool InVehicle(int32_t) override { return Report(false); }
  bool Exists(const NetworkId&) override { return Report(false); }
  void ListActions(int32_t, const NetworkId&, std::vector<OfferedAction>&) override { Report(0); }
  std::optional<Vector3> PersonPosition(int32_t) override {
    return Report(std::optional<Vector3>());
  }
  void SurfaceActions(int32_t, const std::string&, const Vector3&,
                      std::vector<OfferedAction>&) override {
    Report(0);
  }

 private:
  // Reports the missing step, then gives the caller the neutral answer.
  template <class T>
  static T Report(T neutral) {
    ReportMissingStep("Step a player's entity from its networked input");
    return neutral;
  }
};

bool Ahead(const SteppedEntity& entity, int32_t step) {
  return step > entity.StepCounter();
}

// A large gap is not stepped through: the entity takes the step at once.
bool Jumped(SteppedEntity& entity, int32_t step) {
  const int32_t counter = entity.StepCounter();
  // Subtracts in 64 bits to avoid overflow. From counter 10, step 70 is walked through and step 71
  // is a jump; an unset counter stays -1, yet the advance still ends.
  if (static_cast<int64_t>(step) - counter < kStepJumpGap) return false;
  if (counter != -1) entity.SetStepCounter(step);
  return true;
}

}  // namespace

IInputSteppable& NoInputSteppable() {
  static StandInInputSteppable steppable;
  return steppable;
}

int32_t StepViewLag::At(int32_t step) const {
  const double behind = static_cast<double>(std::max<int64_t>(int64_t{newestStep} - step, 0)) * stepMs;
  const double lag = std::max(newestLagMs, 0) + behind;
  // With newest step 100 seen 80 ms back and 20 ms steps, step 97 gives 80 + 60 = 140 ms, or 100
  // under a maximum of 100. The inner max keeps the clamp's bounds in order.
  return static_cast<int32_t>(std::lround(std::clamp(lag, 0.0, static_cast<double>(std::max(maxLagMs, 0)))));
}

void SimulateToStep(SteppedEntity& entity, int32_t step, int32_t player, const StepViewLag* lag) {
  if (!Ahead(entity, step) || Jumped(entity, step)) return;
  while (entity.StepCounter() < step) {
    // Counter and lag are set first, so the step runs under its own number and view time.
    entity.SetStepCounter(entity.StepCounter() + 1);
    if (lag != nullptr) entity.SetInputViewLagMs(lag->At(entity.StepCounter()));
    entity.SimulateStep();
    // Without this return a cleared counter would start the loop again from step 0.
    if (entity.StepCounter() == -1) return;
    if (!entity.ControllerSendsState()) entity.SendBacktrackingState(player);
  }
}

void CountToStep(SteppedEntity& entity, int32_t step, int32_t player) {
  if (!Ahead(entity, step) || Jumped(entity, step)) return;
  while (entity.StepCounter() < step) {
    const int32_t counted = entity.StepCounter() + 1;
    entity.SetStepCounter(counted);
    if ((counted & 1) != 0 && !entity.ControllerSendsState()) entity.SendBacktrackingState(player);
  }
}
