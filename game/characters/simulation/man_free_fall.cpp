#include <algorithm>
#include <cmath>

#include "core/diagnostics.h"
#include "core/profiler/profiler.h"
#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_fall_rules.h"
#include "objects/object_network.h"

namespace man_free_fall {
namespace {

constexpr float kGravity = 9.8066f;
constexpr float kImpactRange = 2.0f;
constexpr float kGroundFriction = 0.4f;
constexpr float kFullPrecisionSeconds = 1.0f;

}  // namespace
}  // namespace man_free_fall

void Man::RaiseLevelMark(float seconds) {
  if (swimming) return;
  freeFallMark = std::max(freeFallMark, freeFallTime + seconds);
}

bool Man::SimulateFreeFall(ManVisualState& candidate, float deltaT) {
  const ProfilerScope scope("manFF", "Man::SimulateFreeFall");
  if (ragdollActive) return false;
  Vector3 speed = candidate.Speed();
  // A non-finite speed would carry the body anywhere: the state stays.
  if (!speed.IsFinite() || !candidate.Position().IsFinite() || !std::isfinite(deltaT)) {
    LstF("Man::SimulateFreeFall: a non-finite state of %s kept its last position", GetDebugName());
    candidate.SetSpeed(Vector3());
    return true;
  }
  const bool landed = AdvanceFreeFallClock(freeFallTime, freeFallMark, IsOnLand(), deltaT);
  const bool server = CurrentObjectNetwork().IsServer();
  const float armor = Type().GetArmor();

  if (IsInWater() && server) {
    const float damage = WaterImpactOf(speed, armor);
    if (damage > 0.0f) LocalDamage(Vector3(), damage, man_free_fall::kImpactRange);
  }
  if (IsOnLand()) {
    const Vector3 normal = Vector3(-groundGradientX, 1.0f, -groundGradientZ).Normalized();
    if (server) {
      const GroundImpactDamage damage = GroundImpactOf(speed, normal, armor);
      if (damage.vertical > 0.0f) LocalDamage(Vector3(), damage.vertical, man_free_fall::kImpactRange);
      if (damage.sliding > 0.0f) LocalDamage(Vector3(), damage.sliding, man_free_fall::kImpactRange);
    }
    const float impact = -speed.Dot(normal);
    const Vector3 along = speed + normal * impact;
    const float alongSize = along.Size();
    if (impact > 0.0f) {
      speed = along;
      if (alongSize > 0.001f) speed -= along * (std::min(alongSize, man_free_fall::kGroundFriction * impact) / alongSize);
    }
  } else {
    speed.y -= man_free_fall::kGravity * deltaT;
  }
  candidate.SetSpeed(speed);
  candidate.SetPosition(candidate.Position() + speed * deltaT);

  const Time now = CurrentEntityWorld().GetGameTime();
  lastMoveTime = now;
  const Time precise = now.AddSeconds(man_free_fall::kFullPrecisionSeconds);
  if (fullPrecisionUntil < precise) fullPrecisionUntil = precise;
  if (!landed && candidate.ModelSpeed().SquaredSize() > 10.0f) RaiseLevelMark(1.0f);
  return true;
}
