// What a character does with the object it is pressed against: it keeps
// it as touched, a physics body that runs into it hurts it, and the local
// player's character climbs a ladder it keeps touching.

#include <cmath>

#include "entities/entity_user_actions.h"
#include "entities/entity_world.h"
#include "game/characters/animation/missing_layer_notice.h"
#include "game/characters/man/man.h"
#include "objects/object_network.h"
#include "src/base_world/physics_controller.h"

namespace man_touch {
namespace {

constexpr float kAutoActionDelay = 0.75f;
constexpr float kPushingSpeed = 2.0f;
constexpr float kPushDamageScale = 0.0001f;
constexpr float kPushDamageThreshold = 0.05f;
constexpr float kPushDamageRange = 1.0f;
constexpr int32_t kGetInDriver = 1;
constexpr int32_t kGetInTurret = 4;
constexpr int32_t kLadderOnDown = 47;
constexpr int32_t kLadderOnUp = 48;

MissingLayerNotice gAutoActionNotice("Man::PerformAutoAction");

bool IsAutoActionCandidate(int32_t type) {
  return (type >= kGetInDriver && type <= kGetInTurret) || type == kLadderOnDown || type == kLadderOnUp;
}

bool IsGetIn(int32_t type) { return type >= kGetInDriver && type <= kGetInTurret; }

}  // namespace
}  // namespace man_touch

float Man::PushDamageOf(const Vector3& momentum, const Vector3& towardCharacter, float armor) {
  // The negated comparison turns away a NaN size as well as zero, and so guards the division
  // below.
  const float size = momentum.Size();
  if (!(size > 0.0f)) return 0.0f;
  const float cosine = momentum.Dot(towardCharacter) / size;
  const float amount = armor * size * cosine * man_touch::kPushDamageScale;
  // The threshold is applied to the length of a vector with amount on all three axes, about 1.73
  // times amount. With armor 1 and a head-on momentum of 1000, amount is 0.1 and 0.173 passes
  // 0.05; a momentum of 200 gives 0.02 and 0.035, so no damage.
  return std::sqrt(3.0f * amount * amount) > man_touch::kPushDamageThreshold ? amount : 0.0f;
}

void Man::OnTouch(Object* touched) {
  if (touched == nullptr) return;
  const Time now = CurrentEntityWorld().GetGameTime();
  // Only a change of object restarts the wait; repeated touches of the same one let it run on.
  if (touched != touchedObject.Get()) {
    touchStartTime = now;
    touchedObject.Set(touched);
    autoActionDone = false;
    autoActionTime = now.AddSeconds(man_touch::kAutoActionDelay);
    autoActionType = 0;
  }

  zrn::PhysicsController* const body = touched->GetPhysicsController();
  if (characterController == nullptr && body != nullptr && body->IsDynamic() && CurrentObjectNetwork().IsServer()) {
    const Vector3 toward = (ManState().Position() - touched->GetVisualState().Position()).Normalized();
    const Vector3 velocity = body->GetVelocity();
    Vector3 momentum;
    if (velocity.Size() > man_touch::kPushingSpeed) {
      momentum = velocity * body->GetMass();
      // The impulse is equal and opposite to the body's momentum, sized to take away its linear
      // motion.
      body->ApplyImpulse(-momentum, true);
    }
    const float damage = PushDamageOf(momentum, toward, GetArmor());
    if (damage != 0.0f) LocalDamage(Vector3(), damage, man_touch::kPushDamageRange);
  }

  // Placed after the push damage, so a finished auto action doesn't stop later hits from the same
  // object.
  if (autoActionDone) return;
  auto* const entity = touched->IsKindOf(NetworkObjectKind::EntityAI) ? static_cast<EntityAI*>(touched) : nullptr;
  if (!IsLocalPlayerPerson() || entity == nullptr) {
    autoActionDone = true;
    return;
  }
  // Falling or a move that forbids auto actions starts the 0.75 s wait afresh.
  if (fallingFree || !TestDominantMove(ManState(), [](const MoveInfoMan& move) { return move.enableAutoActions; })) {
    autoActionType = 0;
    autoActionTime = now.AddSeconds(man_touch::kAutoActionDelay);
    return;
  }
  UIAction best;
  bool found = false;
  entity->GetActions(
      [&](const UIAction& offered) {
        if (!offered.action || !man_touch::IsAutoActionCandidate(offered.action->Type())) return;
        // Equal priorities keep the first one offered.
        if (found && !(offered.priority > best.priority)) return;
        best = offered;
        found = true;
      },
      this);
  if (!found) {
    autoActionType = 0;
    autoActionTime = now.AddSeconds(man_touch::kAutoActionDelay);
    return;
  }
  const int32_t type = best.action->Type();
  // The same offer must stay the best for the whole delay. A ladder first offered at 10.0 s sets
  // the time to 10.75; a touch at 10.4 returns below, one at 10.8 goes through.
  if (type != autoActionType) {
    autoActionType = type;
    autoActionTime = now.AddSeconds(man_touch::kAutoActionDelay);
    return;
  }
  // Getting in is never done for the player unasked.
  if (man_touch::IsGetIn(type) || now < autoActionTime) return;
  PerformAutoAction(*best.action);
  autoActionDone = true;
}

// Forgetting the object makes the next touch of it count as new, with a fresh delay.
void Man::OnTouchEnd() { touchedObject.Set(nullptr); }

bool Man::IsAutoActionPending(int32_t actionType, const Object* object) const {
  // The null test matters: after a touch ends the stored object is null too and would compare
  // equal.
  return actionType == autoActionType && object != nullptr && object == touchedObject.Get() && !autoActionDone;
}

void Man::PerformAutoAction(Action& action) { man_touch::gAutoActionNotice.Report(); }
