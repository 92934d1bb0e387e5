// A heavy hit's feedback on the character (its last-hit record and, for
// the character the camera follows, the camera effect), the broken legs
// scripts ask for, the speed line of the debug text and the release of the
// character banks at shutdown.

#include <cstdio>

#include "entities/entity_world.h"
#include "game/characters/animation/man_camera_world.h"
#include "game/characters/man/kb_topic.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/collision_capsule_bank.h"
#include "game/characters/moves/moves_type_man.h"

namespace man_damage_feedback {
namespace {

// Only a hit above this is felt.
constexpr float kFeltHit = 0.55f;
// A felt hit is remembered this long unless a heavier one comes.
constexpr float kLastHitSeconds = 1.0f;
constexpr int32_t kHitCameraEffect = 3;
constexpr float kBrokenLegs = 0.91f;
constexpr int32_t kDamageUpdateClass = 1;
constexpr float kKilometresPerHourPerMetrePerSecond = 3.6f;

}  // namespace
}  // namespace man_damage_feedback

void Man::DoDamage(DoDamageResult& result, const Vector3& position, float damage, float range,
                   ObjectType* ammo, bool useThreshold) {
  if (!IsDestroyed() && damage > man_damage_feedback::kFeltHit) {
    const EntityWorld& world = CurrentEntityWorld();
    ManCameraWorld& camera = CurrentManCameraWorld();
    const bool followed = world.GetCameraObject() == this;
    const Vector3 worldPosition = ModelToWorld(position);
    if (followed) camera.AddCameraEffect(man_damage_feedback::kHitCameraEffect, worldPosition);
    const Time now = world.GetGameTime();
    if (lastHitTime.AddSeconds(man_damage_feedback::kLastHitSeconds) < now ||
        damage > lastHitAmount) {
      lastHitAmount = damage;
      lastHitTime = now;
      lastHitDirection = Vector3();
      if (followed) {
        camera.HitFeedback(1.0f, damage);
        const Matrix4 view = GetCameraTransform(0);
        Vector3 direction = view.orientation.Transform(worldPosition - view.position);
        if (direction.SquaredSize() > 0.0f) lastHitDirection = direction.Normalized();
      }
    }
  }
  Person::DoDamage(result, position, damage, range, ammo, useThreshold);
}

void Man::BreakLegs() {
  const int32_t legs = Type().hitLegsIndex;
  if (legs < 0 || legs >= HitPoints().Size()) return;
  ChangeHit(nullptr, legs, man_damage_feedback::kBrokenLegs, true);
  MarkNetworkDirty(man_damage_feedback::kDamageUpdateClass);
}

RString Man::GetDebugText() const {
  char line[48];
  std::snprintf(line, sizeof(line), "spdw %.1f ",
                static_cast<double>(walkSpeedWanted *
                                    man_damage_feedback::kKilometresPerHourPerMetrePerSecond));
  return RString(line);
}

void Man::ReleaseBanks() {
  TheMovesTypeManBank().Clear();
  TheMovesTypeGestureManBank().Clear();
  TheMovesTypeBank().Clear();
  TheCollisionCapsuleBank().Clear();
  TheKBTopicBank().Clear();
}
