/*
 * Picks an attack in two stages: a filter over the type's attacks, then a weighted draw among
 * those that pass. The filter compares names and health before it does any geometry. The draw
 * works on positions in the candidate list, which are mapped back to indices of the type's
 * attacks. A successful choice writes the memory, whose last attack name feeds the filter on the
 * next call.
 */
#include "game/characters/light_ai/light_ai_attack_choice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace light_ai_attack_choice {
namespace {

constexpr float kAttackDegrees = 3.14159265358979323846f / 180.0f;

// The horizontal forward, normalised unless its squared length is 1 or
// not above 0.
void HorizontalForward(const Vector3& forward, float& fx, float& fz) {
  fx = forward.x;
  fz = forward.z;
  const float squared = fx * fx + fz * fz;
  if (squared > 0.0f && squared != 1.0f) {
    const float length = std::sqrt(squared);
    fx /= length;
    fz /= length;
  }
}

}  // namespace
}  // namespace light_ai_attack_choice

bool IsLightAIAttackCandidate(const LightAIAttackAction& action, const LightAIAttackSituation& situation,
                              uint32_t lastAttackName) {
  if (action.stanceName != situation.stance) return false;
  if (std::find(action.moveAnimNames.begin(), action.moveAnimNames.end(), situation.moveAnimName) ==
      action.moveAnimNames.end()) {
    return false;
  }
  // The health left must reach the attack's own: damage 0.7 leaves 0.3, so an attack asking 0.5 is
  // refused. The negated comparison also refuses a NaN.
  if (!(1.0f - std::min(situation.totalDamage, 1.0f) >= action.health)) return false;
  if (!action.repeatable && action.attackName == lastAttackName) return false;

  const float dx = situation.targetPosition.x - situation.position.x;
  const float dz = situation.targetPosition.z - situation.position.z;
  const float distance2 = dx * dx + dz * dz;
  if (!(action.minDistance * action.minDistance <= distance2 && distance2 <= action.distance * action.distance)) {
    return false;
  }

  float fx = 0.0f;
  float fz = 0.0f;
  light_ai_attack_choice::HorizontalForward(situation.forward, fx, fz);
  const float c = std::cos(action.yawAngle * light_ai_attack_choice::kAttackDegrees);
  const float s = std::sin(action.yawAngle * light_ai_attack_choice::kAttackDegrees);
  // At yawAngle 0 and forward (0, 1) this vector is (1, 0), so the product below is the target's
  // sideways offset and attackWidth is measured to either side.
  const float nx = c * fz + s * fx;
  const float nz = -(s * fz + c * fx);
  if (!(std::fabs(nx * dx + nz * dz) <= action.attackWidth)) return false;

  const float hx = situation.aimPoint.x - situation.origin.x;
  const float hz = situation.aimPoint.z - situation.origin.z;
  const float horizontal = std::sqrt(hx * hx + hz * hz);
  const float slope = std::tan(action.pitchAngle * light_ai_attack_choice::kAttackDegrees);
  // Slope 0 has its own branch because the other divides by it. There an origin at height 1.5
  // gives 1.3, which passes for a target at 0 with its aim point at 1.2.
  const float reach = slope == 0.0f ? situation.origin.y - 0.2f : situation.origin.y + (horizontal + 0.2f) / slope - 0.2f;
  return situation.targetPosition.y <= reach && reach <= situation.aimPoint.y + 0.25f;
}

int32_t PickLightAIAttackCandidate(int32_t count, float random) {
  if (count <= 1) return 0;
  // In 64 bits: the weights' total grows with the square of the count.
  const int64_t total = 3 * static_cast<int64_t>(count) * (count - 1) / 2;
  double drawn = std::rint(static_cast<double>(random) * static_cast<double>(total) - 0.5);
  // Catches a NaN too, which must not reach the integer cast.
  if (!(drawn >= 0.0)) drawn = 0.0;
  if (drawn > static_cast<double>(total - 1)) drawn = static_cast<double>(total - 1);
  const int64_t pick = static_cast<int64_t>(drawn) + 1;
  // Walks down from the last candidate. For count 3 the total is 9: pick 9 is candidate 2, 7 and 8
  // are candidate 1, and 1 to 6 are candidate 0.
  int64_t bound = total;
  for (int32_t k = 0; k < count - 1; ++k) {
    if (pick >= bound) return count - 1 - k;
    bound -= k + 2;
  }
  return 0;
}

LightAIAttackChoice ChooseLightAIAttack(const AutoArray<LightAIAttackAction>& actions,
                                        const LightAIAttackSituation& situation, LightAIAttackMemory& memory,
                                        float random) {
  LightAIAttackChoice choice;
  std::vector<int32_t> candidates;
  // Candidates keep the list's order and are not sorted by distance, so the draw favours the
  // earliest listed.
  for (int32_t i = 0; i < actions.Size(); ++i) {
    if (IsLightAIAttackCandidate(actions[i], situation, memory.lastAttackName)) candidates.push_back(i);
  }
  if (candidates.empty()) return choice;
  const int32_t index = candidates[static_cast<size_t>(
      PickLightAIAttackCandidate(static_cast<int32_t>(candidates.size()), random))];
  const LightAIAttackAction& action = actions[index];
  choice.found = true;
  choice.attackName = action.attackName;
  choice.cooldown = action.cooldown;
  choice.targetPoint = situation.targetPosition;
  choice.actionIndex = index;
  memory.lastAttackName = action.attackName;
  memory.damageAmmo = action.ammoType;
  return choice;
}
