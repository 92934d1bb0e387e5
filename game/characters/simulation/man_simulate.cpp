#include <algorithm>
#include <cmath>

#include <atomic>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"
#include "game/characters/simulation/man_potential_state.h"
#include "objects/object_network.h"

namespace man_simulate {
namespace {

constexpr float kLeanRate = 6.0f;
constexpr float kHunchRate = 6.0f;
constexpr int32_t kProneBodyPosition = 2;

std::atomic<int64_t> gDroppedInputs{0};

// A non-finite wanted speed from a remote update or a script would spread
// into the moves and the transform: it is dropped, counted and reported on
// the first drop and every power of two after.
void DropIfNotFinite(float& value, const char* name) {
  if (std::isfinite(value)) return;
  value = 0.0f;
  const int64_t count = gDroppedInputs.fetch_add(1, std::memory_order_relaxed) + 1;
  if ((count & (count - 1)) == 0) {
    LstF("Man::Simulate: dropped a non-finite %s (%lld dropped so far)", name, static_cast<long long>(count));
  }
}

// current moved toward wanted by at most limit.
float ApproachBy(float current, float wanted, float limit) {
  return current + std::clamp(wanted - current, -limit, limit);
}

}  // namespace
}  // namespace man_simulate

void Man::Simulate(float deltaT, int32_t precision) {
  const ProfilerScope scope("manSimulate", "Man::Simulate");
  // A bad step length would spread into every smoothed value below.
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  simulatedTime += deltaT;
  man_simulate::DropIfNotFinite(walkSpeedWanted, "walkSpeedWanted");
  man_simulate::DropIfNotFinite(sideSpeedWanted, "sideSpeedWanted");
  man_simulate::DropIfNotFinite(turnSpeedWanted, "turnSpeedWanted");

  leanZRot = man_simulate::ApproachBy(leanZRot, leanZRotWanted, man_simulate::kLeanRate * deltaT);

  if (std::fabs(hunchWanted - hunch) > 0.01f) {
    const float step = std::clamp(hunchWanted - hunch, -man_simulate::kHunchRate * deltaT,
                                  man_simulate::kHunchRate * deltaT);
    hunch = std::fabs(step) >= 0.04f ? hunch + step : hunchWanted;
  } else {
    hunchWanted = 0.0f;
  }

  if (breathReserve < holdBreath) holdBreath = breathReserve;
  breathReserve -= (holdBreath - 0.5f) * 0.2f * deltaT;
  breathReserve = std::clamp(breathReserve, 0.0f, std::max(1.0f - tired, 0.0f));

  SimulateDrowning(deltaT);

  Person::Simulate(deltaT, precision);
}

void Man::SimulateDrowning(float deltaT) {
  const bool inWater = waterDepth > 0.0f;
  SetWaterContact(inWater);
  if (!inWater) return;
  Vector3 headAxis;
  if (GetHeadAxisPosition(ManState(), headAxis)) return;
  if (!CurrentObjectNetwork().IsServer()) return;
  const float damage = DrowningDamageOf(waterDepth, bodyPosition == man_simulate::kProneBodyPosition, deltaT);
  if (damage > 0.0f) LocalDamage(Vector3(), damage, 0.0f);
}

bool Man::CheckTransform() const {
  const char* const fault = ManTransformFault(ManState().Transform());
  if (fault == nullptr) return true;
  LstF("%s", fault);
  return false;
}

int64_t Man::DroppedNonFiniteInputs() { return man_simulate::gDroppedInputs.load(std::memory_order_relaxed); }
