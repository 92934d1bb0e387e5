// The character's small operations of the simulation side: the weapon-aim
// gate of the current moves, the direction setter, the aim imprecision,
// the draw of an ejected case's sound by surface, the grimace by name and
// the weighted sound picks.

#include <strings.h>

#include <algorithm>
#include <cmath>

#include "game/characters/man/man.h"
#include "game/characters/moves/man_move_flags.h"
#include "game/weapons/muzzle_type.h"
#include "game/weapons/weapons_state_ops.h"

namespace man_grimace_and_sounds {
namespace {

constexpr float kThird = 1.0f / 3.0f;

bool SameName(const RString& a, const char* b) { return strcasecmp(a.CStr(), b) == 0; }

// A weight that is negative or not a number counts for nothing.
float UsableWeight(float weight) { return std::isfinite(weight) && weight > 0.0f ? weight : 0.0f; }

}  // namespace
}  // namespace man_grimace_and_sounds

bool Man::MovesAllowWeaponAim() const {
  return TestAllCurrentMoves([](const MoveInfoManCommon& move) { return !move.disableWeapons; }) &&
         TestAllCurrentMoves([](const MoveInfoManCommon& move) { return move.showWeaponAim; });
}

void Man::SetDirection(const Vector3& direction) {
  ManVisualState& state = ManState();
  const Vector3 before = state.Transform().orientation.Direction();
  const float nx = direction.x;
  const float nz = direction.z;
  if (!std::isfinite(nx) || !std::isfinite(nz) || nx * nx + nz * nz <= 0.0f) return;
  // The body turns about the vertical by the horizontal angle between the
  // old and the new direction, to the side the new one lies.
  const float side = nz * before.x - nx * before.z;
  const float along = nx * before.x + nz * before.z;
  TurnBody(state, std::atan2(-side, along));
  Move(state.Transform());
  LookAtPoint(direction);
}

float Man::GetAimImprecision() const {
  const float precision = BlendMoveValue(ManState(), MoveAimPrecision, 0.0f);
  const float hands = GetHitPointDamage(Type().hitHandsIndex);
  return 0.005f * precision * (6.0f * std::min(2.0f * tired, 1.0f) + 10.0f * hands + 1.0f);
}

float Man::EjectSoundDraw(const RString& surface, float random) {
  if (surface.IsEmpty() || man_grimace_and_sounds::SameName(surface, "water")) return -1.0f;
  float draw = std::clamp(random, 0.0f, 1.0f) * man_grimace_and_sounds::kThird;
  if (!man_grimace_and_sounds::SameName(surface, "metal")) {
    draw += man_grimace_and_sounds::kThird;
    if (!man_grimace_and_sounds::SameName(surface, "road") && !man_grimace_and_sounds::SameName(surface, "gravel") &&
        !man_grimace_and_sounds::SameName(surface, "rock")) {
      draw += man_grimace_and_sounds::kThird;
    }
  }
  return std::min(draw, 0.999999f);
}

const SoundPars* Man::GetEjectSound(const WeaponModePtr& mode, float random) const {
  const float draw = EjectSoundDraw(surfaceName, random);
  if (draw < 0.0f || !mode.IsValid()) return nullptr;
  const MuzzleType* const muzzle = GetMuzzleType(mode);
  return muzzle != nullptr ? muzzle->soundBullet.SelectRandom(draw) : nullptr;
}

void Man::SetMimic(const RString& name) {
  if (!headType) return;
  grimace.wantedGrimace = headType->FindGrimace(name.CStr());
}

void Man::PlayPutDownEnd() { PlayActionWithContext(ManAction::PutDownEnd, Ref<ActionContextBase>(), true); }

const WeightedSound* Man::PickWeighted(const WeightedSoundList& list, float random) {
  const int32_t count = std::min(list.Size(), ManType::kMaxSoundItems);
  float total = 0.0f;
  for (int32_t i = 0; i < count; ++i) total += man_grimace_and_sounds::UsableWeight(list[i].probability);
  if (!(total > 0.0f)) return nullptr;
  float left = random;
  const WeightedSound* picked = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    const float weight = man_grimace_and_sounds::UsableWeight(list[i].probability);
    if (weight <= 0.0f) continue;
    picked = &list[i];
    left -= weight;
    if (!(left > 0.0f)) break;
  }
  return picked;
}

const WeightedSound* Man::PickWeightedByName(const AutoArray<NamedWeightedSounds>& lists, float random,
                                             const char* name) {
  const int32_t count = std::min(lists.Size(), ManType::kMaxSoundItems);
  for (int32_t i = 0; i < count; ++i) {
    if (man_grimace_and_sounds::SameName(lists[i].name, name)) return PickWeighted(lists[i].sounds, random);
  }
  return nullptr;
}
