#include <cmath>

#include "entities/entity_ai.h"
#include "objects/object_network.h"

namespace entity_ai_fall_damage {
namespace {

constexpr float kHarmlessImpact = 2.0f;
constexpr float kImpactRange = 2.0f;
constexpr float kNoArmor = 1e-10f;
// An entity without armor takes the whole of any fall.
constexpr float kNoArmorScale = 1e10f;

}  // namespace
}  // namespace entity_ai_fall_damage

float EntityAI::FallDamageOf(float impact, float armor) {
  using namespace entity_ai_fall_damage;
  if (!(impact >= kHarmlessImpact)) return 0.0f;
  const float inverseArmor = armor > kNoArmor ? 1.0f / armor : kNoArmorScale;
  return 3.0f * ((impact - kHarmlessImpact) * 2.0f) * inverseArmor;
}

float EntityAI::FallDamage(float impact) {
  // A client applies nothing: the server's damage reaches it.
  if (!CurrentObjectNetwork().IsServer()) return 0.0f;
  const float amount = FallDamageOf(impact, GetArmor());
  if (amount > 0.0f) LocalDamage(Vector3(), amount, entity_ai_fall_damage::kImpactRange);
  return amount;
}
