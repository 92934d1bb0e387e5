#pragma once
// How a light AI character picks an attack of its type against a target:
// which attacks the stance, the playing move, the health, the last attack
// and the target's place allow, and a choice among them that favours the
// shortest reach.

#include <cstdint>

#include "core/containers/auto_array.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "game/characters/light_ai/light_ai_type.h"

// What the choice reads of the character and its target.
struct LightAIAttackSituation {
  Vector3 position;
  // The character's forward axis; only its horizontal part counts.
  Vector3 forward{0.0f, 0.0f, 1.0f};
  // The attack origin bone's position and the target's aim point.
  Vector3 origin;
  Vector3 aimPoint;
  Vector3 targetPosition;
  uint32_t stance = 0;
  uint32_t moveAnimName = 0;
  float totalDamage = 0.0f;
};

// What the character remembers of its last choice.
struct LightAIAttackMemory {
  uint32_t lastAttackName = 0;
  // The ammunition its damage spheres apply; null: none.
  Ref<AmmoType> damageAmmo;
};

struct LightAIAttackChoice {
  bool found = false;
  uint32_t attackName = 0;
  float cooldown = 0.0f;
  Vector3 targetPoint;
  // Index into the type's attacks; -1 when none.
  int32_t actionIndex = -1;
};

// Whether the attack may be used in the situation.
bool IsLightAIAttackCandidate(const LightAIAttackAction& action, const LightAIAttackSituation& situation,
                              uint32_t lastAttackName);

// The candidate of count (in ascending reach) for a random number in
// [0, 1): the first weighs count(count - 1), candidate c >= 1 count - c.
int32_t PickLightAIAttackCandidate(int32_t count, float random);

// Chooses among the candidates; a choice becomes the memory's last attack
// and sets its ammunition (none when the attack has none).
LightAIAttackChoice ChooseLightAIAttack(const AutoArray<LightAIAttackAction>& actions,
                                        const LightAIAttackSituation& situation, LightAIAttackMemory& memory,
                                        float random);
