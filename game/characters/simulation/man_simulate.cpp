#include <algorithm>
#include <cmath>

#include "core/profiler/profiler.h"
#include "game/characters/man/man.h"
#include "objects/object_network.h"

namespace man_simulate {
namespace {

constexpr float kLeanRate = 6.0f;
constexpr float kHunchRate = 6.0f;
constexpr float kDrowningRate = 0.05f;
constexpr float kDrowningStanding = 1.2f;
constexpr float kDrowningLying = 0.6f;
constexpr int32_t kProneBodyPosition = 2;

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
  const float threshold =
      bodyPosition == man_simulate::kProneBodyPosition ? man_simulate::kDrowningLying : man_simulate::kDrowningStanding;
  if (waterDepth <= threshold || !CurrentObjectNetwork().IsServer()) return;
  const float depthFactor = std::min(2.0f * (waterDepth - threshold), 2.0f);
  LocalDamage(Vector3(), man_simulate::kDrowningRate * deltaT * depthFactor, 0.0f);
}
