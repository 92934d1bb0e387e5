// The aim step every simulated character runs once a frame: the gun turns
// toward its wanted rotation within the type's and the moves' limits, the
// running recoil of the last shot kicks it (on every character, the server's
// included), the local player's weapon lags and sways, then the look steps
// and the aim adjustments follow.

#include <algorithm>
#include <cmath>

#include "entities/entity_world.h"
#include "game/characters/man/man.h"
#include "game/characters/moves/move_info_man.h"

namespace man_aim_step {
namespace {

constexpr float kNoLimitBelow = 0.01f;
constexpr float kRecoilSubStep = 1.0f / 30.0f;
constexpr float kPlainSubStep = 0.1f;
constexpr float kRecoilKeyStep = 0.02f;
constexpr float kBoostScale = 0.09817477f;
constexpr float kSwayTwoPi = 6.283184f;
constexpr float kMoved = 0.00001f;
constexpr float kDefaultDexterity = 5.0f;
// The guard of a bad frame length: the sub-steps are bounded.
constexpr float kLongestFrame = 10.0f;

}  // namespace
}  // namespace man_aim_step

void Man::SetRecoilOffset(float x, float y, float z) {
  recoilRateX = 20.0f * x;
  recoilRateY = 20.0f * y;
  recoilOffsetZ = z;
}

float Man::WeaponDexterity() const { return man_aim_step::kDefaultDexterity; }

bool Man::TurnGunAtOnce(float deltaT, float minX, float maxX, float minY, float maxY) {
  bool turned = false;
  if (deltaT > 0.0f) {
    const float x = std::clamp(gunXRotWanted, minX, maxX);
    const float y = std::clamp(gunYRotWanted, minY, maxY);
    // A rotation that is not a number never equals itself: it is taken again.
    turned = !(gunXRot == x && gunYRot == y);
    if (turned) {
      // Plus the zero of no recoil and no sway, as the full step adds them
      // (a wanted -0 is kept as 0).
      aimLagX = x + 0.0f;
      aimLagY = y + 0.0f;
      gunXRot = aimLagX + 0.0f;
      gunYRot = aimLagY + 0.0f;
    }
  }
  gunXRot = std::clamp(gunXRot, minX, maxX);
  gunYRot = std::clamp(gunYRot, minY, maxY);
  return turned;
}

void Man::AimStep(float deltaT, bool changed) {
  if (!std::isfinite(deltaT) || deltaT < 0.0f) return;
  deltaT = std::min(deltaT, man_aim_step::kLongestFrame);
  const ManType& type = Type();
  // A character without moves aims freely.
  const float limit = BlendMoveMember(ManState(), &MoveInfoMan::limitGunMovement, 1.0f);
  const float minX = limit * type.minGunElev;
  const float maxX = limit * type.maxGunElev;
  const float minY = limit * type.minGunTurnAI;
  const float maxY = limit * type.maxGunTurnAI;
  const bool localPlayer = IsLocalPlayerPerson();
  float shake = 0.0f;
  bool released = false;
  if (limit < man_aim_step::kNoLimitBelow) {
    changed = changed || std::fabs(gunYRot) > man_aim_step::kMoved || std::fabs(gunXRot) > man_aim_step::kMoved;
    recoilRateX = 0.0f;
    recoilRateY = 0.0f;
    aimLagOffsetX = 0.0f;
    aimLagOffsetY = 0.0f;
    gunYRot = 0.0f;
    gunXRot = 0.0f;
  } else if (recoil == nullptr && !localPlayer) {
    // Without recoil, lag or sway the gun takes its clamped wanted
    // rotation at once, as every sub-step would.
    changed = TurnGunAtOnce(deltaT, minX, maxX, minY, maxY) || changed;
  } else {
    const float subStep = recoil ? man_aim_step::kRecoilSubStep : man_aim_step::kPlainSubStep;
    float left = deltaT;
    while (left > 0.0f) {
      const float l = std::min(subStep, left);
      left -= l;
      float x = std::clamp(gunXRotWanted, minX, maxX);
      float y = std::clamp(gunYRotWanted, minY, maxY);
      if (gunXRot == x && gunYRot == y && !recoil) continue;
      if (localPlayer) {
        const float w = WeaponDexterity();
        const float lagX = (w + 1.0f) * 10.0f;
        const float lagY = 2.0f * w;
        x = ApproachAim(aimPitch, l, aimLagX, aimLagOffsetX, (15.0f - 2.0f * w) * 0.2f, lagX,
                        lagX * man_aim_step::kBoostScale);
        y = ApproachAim(aimYaw, l, aimLagY, aimLagOffsetY, (5.0f - w) * 0.2f, lagY, lagY * man_aim_step::kBoostScale);
      }
      float sumX = 0.0f;
      float sumY = 0.0f;
      for (float q = l; recoil && q > 0.0f;) {
        const float m = std::min(q, man_aim_step::kRecoilKeyStep);
        float a = 0.0f;
        float b = 0.0f;
        float c = 0.0f;
        recoil->Interpolate(recoilKey, recoilTime, a, b, c);
        SetRecoilOffset(a * recoilScale[0], b * recoilScale[1], c * recoilScale[2]);
        RecoilSegment segment;
        if (recoil->Evaluate(recoilTime, segment)) shake = std::max(shake, std::max(segment.startTotal, segment.endTotal));
        recoilTime += m;
        sumX += l * recoilRateX;
        sumY += l * recoilRateY;
        if (recoil->IsSegmentDone(recoilKey, recoilTime)) ++recoilKey;
        if (recoil->IsFinished(recoilTime)) {
          recoil = nullptr;
          recoilRateX = 0.0f;
          recoilRateY = 0.0f;
          released = true;
        }
        q -= m;
      }
      aimLagX = x + sumX;
      aimLagY = y + sumY;
      float swayX = 0.0f;
      float swayY = 0.0f;
      if (localPlayer) {
        const float t = static_cast<float>(CurrentEntityWorld().GetGameTime().Milliseconds()) * 0.001f * man_aim_step::kSwayTwoPi;
        swayX = std::sin(t * 0.25f) * aimOffsetPitch * 0.5f;
        swayY = std::sin(t / 3.0f) * aimOffsetYaw * 0.5f;
      }
      gunXRot = aimLagX + swayX;
      gunYRot = aimLagY + swayY;
      if (std::fabs(sumX) + std::fabs(sumY) > 0.0f) {
        aimPitch = std::clamp(aimPitch + 0.25f * sumX, minX, maxX);
        aimYaw = std::clamp(aimYaw + 0.25f * sumY, minY, maxY);
      }
      changed = true;
    }
    gunXRot = std::clamp(gunXRot, minX, maxX);
    gunYRot = std::clamp(gunYRot, minY, maxY);
    if (localPlayer && gunXRot != 0.0f) {
      LimitLeanByCollision();
      UpdateAimAdjustments();
    }
  }
  recoilCameraShake = shake > 0.0f ? shake * recoilShakeFactor * 10.0f : 0.0f;
  // A recoil that ended in this frame leaves no offset behind.
  if (released || (recoil && recoil->IsFinished(recoilTime))) {
    recoil = nullptr;
    recoilRateX = 0.0f;
    recoilRateY = 0.0f;
    SetRecoilOffset(0.0f, 0.0f, 0.0f);
  }
  if (StepLookRotation(deltaT) || changed) UpdateAimAdjustments();
}
