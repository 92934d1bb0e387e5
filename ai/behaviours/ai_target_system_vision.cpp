/*
 * Scores how well an agent sees a target, for two target systems that each register a data class
 * with a system class. Load reads the configuration and works out cones, squares and spans once,
 * so that the per-target methods stay cheap. For VXBase, the range methods treat the target as a
 * sphere against two cones, and CalcVisionStrength then multiplies distance, team, looks, motion
 * and weather into one number. BeginSightPass and EndSightPass bracket a run of such calls that
 * share one snapshot. AmbientLife ignores direction and uses a single range pair with looks and
 * night.
 */
#include "ai/behaviours/ai_target_system_vision.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ai/agent/ai_agent.h"
#include "ai/agent/ai_config_reads.h"
#include "ai/agent/ai_perception.h"
#include "ai/agent/ai_target_system_step.h"
#include "ai/agent/ai_world.h"
#include "ai/agent/target_looks.h"
#include "config/param_entry.h"
#include "config/readers/float_readers.h"
#include "core/profiler/profiler.h"

namespace zrn {
namespace ai_vision {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float kPi = std::numbers::pi_v<float>;

float ManSize(AIStance stance, float stand, float crouch, float prone) {
  switch (stance) {
    case AIStance::kCrouch:
      return crouch;
    case AIStance::kProne:
      return prone;
    case AIStance::kStand:
      break;
  }
  return stand;
}

// Posture, clothing and boosts: what makes any target stand out.
float LooksFactor(const AITargetLooks& looks, const ::Entity& target, const AIEntityView& view, float stand,
                  float crouch, float prone) {
  float factor = 1.0f;
  // Posture and clothing are asked for persons only; boosts apply to whatever has them. With the
  // default sizes, a crouching person wearing visibility 1.5 and no boosts gives 0.6 x 1.5 = 0.9.
  if (view.person) factor *= ManSize(looks.Stance(target), stand, crouch, prone) * looks.VisibilityFactor(target);
  if (view.hasBoosts) factor *= view.boostSum;
  return factor;
}

}  // namespace ai_vision

float AIVisionLerp(float from, float to, float t) { return from == to ? to : from + (to - from) * t; }

bool AISphereTouchesCone(const Vector3& centre, float radius, const Vector3& apex, const Vector3& axis,
                         float halfAngle) {
  const Vector3 v = centre - apex;
  const float along = v.Dot(axis);
  // What is left of v after removing its part along the axis is the distance across. With a
  // half-angle of 30 degrees, along 10 and across 6, the next step gives 6 x 0.866 - 10 x 0.5 =
  // 0.2, so a sphere of radius 0.5 touches and one of 0.1 does not.
  const float across = (v - axis * along).Size();
  // Distance from the centre to the cone's side, negative inside.
  const float outside = across * std::cos(halfAngle) - along * std::sin(halfAngle);
  return outside <= radius;
}

void AIViewCone::Set(float halfAngle) {
  cosHalf = std::cos(halfAngle);
  sinHalf = std::sin(halfAngle);
}

void AITargetSystemBaseData::Load(const ParamEntry& targetClass, AIWorld& world) {
  AITargetSystemData::Load(targetClass, world);
  visionRangeMin = FloatOr(targetClass, "visionRangeMin", 100.0f);
  visionRangeMax = FloatOr(targetClass, "visionRangeMax", 150.0f);
  // StrengthIn divides by maximum - minimum, so the maximum must stay above the minimum. A
  // configured pair of 100 and 80 becomes 100 and 101.
  if (!(visionRangeMax > visionRangeMin)) visionRangeMax = visionRangeMin + 1.0f;
  visionFov = FloatOr(targetClass, "visionFov", 0.5f);
  visionPeripheralRangeMin = FloatOr(targetClass, "visionPeripheralRangeMin", 30.0f);
  visionPeripheralRangeMax = FloatOr(targetClass, "visionPeripheralRangeMax", 50.0f);
  if (!(visionPeripheralRangeMax > visionPeripheralRangeMin)) visionPeripheralRangeMax = visionPeripheralRangeMin + 1.0f;
  visionPeripheralFov = FloatOr(targetClass, "visionPeripheralFov", 3.14f);
  visionManSizeStand = FloatOr(targetClass, "visionManSizeStand", 1.0f);
  visionManSizeCrouch = FloatOr(targetClass, "visionManSizeCrouch", 0.6f);
  visionManSizeProne = FloatOr(targetClass, "visionManSizeProne", 0.2f);
  visionAngularSpeedMin = FloatOr(targetClass, "visionAngularSpeedMin", 0.1f);
  visionAngularSpeedMax = FloatOr(targetClass, "visionAngularSpeedMax", 3.14f);
  // Keeps the divisor of the angular speed ramp in StrengthIn above zero when the two limits are
  // equal or swapped.
  if (!(visionAngularSpeedMin < visionAngularSpeedMax)) visionAngularSpeedMax = visionAngularSpeedMin + 0.001f;
  visionAngularSpeedMaxMult = FloatOr(targetClass, "visionAngularSpeedMaxMult", 1.4f);
  visionNightMinMult = FloatOr(targetClass, "visionNightMinMult", 1.0f);
  visionNightMaxMult = FloatOr(targetClass, "visionNightMaxMult", 0.3f);
  visionRainMinMult = FloatOr(targetClass, "visionRainMinMult", 1.0f);
  visionRainMaxMult = FloatOr(targetClass, "visionRainMaxMult", 0.3f);
  visionFogMinMult = FloatOr(targetClass, "visionFogMinMult", 1.0f);
  visionFogMaxMult = FloatOr(targetClass, "visionFogMaxMult", 0.1f);
  // Must follow the reads of both fields of view and come before the team table, because a class
  // without that table returns early and would keep the cones of the default angles.
  Derive();
  // Cleared before the early return, so loading again without a table leaves no multipliers from
  // the previous load.
  teamMultipliers.clear();
  const ParamEntryPtr teams = AIClassMember(targetClass, "VisionTeamMultipliers");
  if (!teams) return;
  for (int i = 0; i < teams->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = teams->GetEntryByIndex(i);
    if (!entry || entry->IsClass()) continue;
    const int32_t team = world.TeamIndex(entry->GetName().CStr());
    const float multiplier = entry->GetFloat();
    // Names the world gives no team index, and multipliers that are not finite, are skipped; those
    // teams then count as 1.
    if (team < 0 || !std::isfinite(multiplier)) continue;
    // The first entry of a team wins, since emplace does not replace an existing key.
    teamMultipliers.emplace(team, multiplier);
  }
}

void AITargetSystemBaseData::Derive() {
  centralCone.Set(visionFov * 0.5f);
  // A field wider than half a turn is tested through the cone it leaves out, which points
  // backwards. A field of 4.0 leaves 6.283 - 4.0 = 2.283 unseen, a blind half-angle of about 1.14.
  centralBlindCone.Set((ai_vision::kTwoPi - visionFov) * 0.5f);
  peripheralCone.Set(visionPeripheralFov * 0.5f);
  peripheralBlindCone.Set((ai_vision::kTwoPi - visionPeripheralFov) * 0.5f);
  // Clamped because the cosine rises again beyond pi, which would make a wider field count as a
  // narrower one. The default field of 0.5 gives cos(0.25), about 0.969.
  centralCos = std::cos(std::clamp(visionFov * 0.5f, 0.0f, ai_vision::kPi));
}

float AITargetSystemBaseData::TeamMultiplier(int32_t team) const {
  // Asked for every target seen; most configurations have no entries.
  if (teamMultipliers.empty()) return 1.0f;
  const auto found = teamMultipliers.find(team);
  return found != teamMultipliers.end() ? found->second : 1.0f;
}

const AITargetSystem::Entry& AITargetSystemBase::VXBaseEntry() {
  // Pairs the data class with the system class that reads it; the unchecked cast in Params depends
  // on this pairing.
  static const Entry entry = Entry::Init("VXBase", &MakeAIClass<AITargetSystemData, AITargetSystemBaseData>,
                                         &MakeAIClass<AITargetSystem, AITargetSystemBase>);
  return entry;
}

void AITargetSystemBase::Simulate(float) { StepAs(*this); }

inline const AITargetSystemBaseData& AITargetSystemBase::Params() const {
  if (data_ != nullptr) return static_cast<const AITargetSystemBaseData&>(*data_);
  // Used when no data is set. The constructor runs Derive, so these defaults have working cones
  // without a Load.
  static const AITargetSystemBaseData defaults;
  return defaults;
}

inline const AIPerception& AITargetSystemBase::PerceptionNow() const {
  // During a sight pass the pointer saved at its start is used, which spares the walk through
  // agent and world for each target.
  return pass_ ? *pass_->perception : agent_->World().Perception();
}

// Inline: the sight pass asks it for every target.
inline AITargetSystemBase::ConePlace AITargetSystemBase::PlaceOf(const AITargetRecord& record, const Vector3& eye,
                                                          const Vector3& direction) const {
  ConePlace place;
  float height = 0.0f;
  // Without a geometry level the target is a point at its position.
  if (!PerceptionNow().GeometrySphere(*record.entity, height, place.radius)) {
    // Both outputs are reset, so nothing a failed query may have written to them reaches the cone
    // test.
    height = 0.0f;
    place.radius = 0.0f;
  }
  const Vector3 centre = record.view.position + Vector3{0.0f, height, 0.0f};
  const Vector3 v = centre - eye;
  place.along = v.Dot(direction);
  // By Pythagoras, the squared distance across the axis is the squared length less the squared
  // part along it. Rounding can take this slightly below zero for a target dead ahead, hence the
  // clamp on the next step.
  const float rest = v.SquaredSize() - place.along * place.along;
  place.acrossSquared = std::max(0.0f, rest);
  return place;
}

namespace ai_vision {

inline bool CentralHolds(const AITargetSystemBaseData& p, float along, float acrossSquared, float radius) {
  const float central = p.visionFov;
  if (central >= kTwoPi) return true;
  // The distance along is negated because the blind cone's axis is the reversed eye direction. A
  // sphere that even touches the blind cone counts as unseen here, whereas in the narrow case
  // below touching the cone is enough to be seen.
  if (central > kPi) return !p.centralBlindCone.TouchesAt(-along, acrossSquared, radius);
  return p.centralCone.TouchesAt(along, acrossSquared, radius);
}

inline bool PeripheralHolds(const AITargetSystemBaseData& p, float along, float acrossSquared, float radius) {
  const float peripheral = p.visionPeripheralFov;
  if (peripheral > kPi && peripheral < kTwoPi) return !p.peripheralBlindCone.TouchesAt(-along, acrossSquared, radius);
  // The first test is true only for a full turn or more, since the case between half and full has
  // already returned. The default of 3.14 lies just below pi and so uses the plain cone.
  return peripheral > kPi || p.peripheralCone.TouchesAt(along, acrossSquared, radius);
}

}  // namespace ai_vision

bool AITargetSystemBase::CentralConeHolds(const ConePlace& place) const {
  return ai_vision::CentralHolds(Params(), place.along, place.acrossSquared, place.radius);
}

bool AITargetSystemBase::PeripheralConeHolds(const ConePlace& place) const {
  return ai_vision::PeripheralHolds(Params(), place.along, place.acrossSquared, place.radius);
}

// The central cone is asked first, so a target in both cones gets the central range; one in
// neither gets 0. Any change to this choice must also be made in InVisionRange, which answers the
// same question without calling this method.
float AITargetSystemBase::GetVisionRange(const AITargetRecord& record, const Vector3& eye,
                                         const Vector3& direction) const {
  const AITargetSystemBaseData& p = Params();
  const ConePlace place = PlaceOf(record, eye, direction);
  if (CentralConeHolds(place)) return p.visionRangeMax;
  return PeripheralConeHolds(place) ? p.visionPeripheralRangeMax : 0.0f;
}

bool AITargetSystemBase::InVisionRange(const AITargetRecord& record, const Vector3& eye, const Vector3& direction,
                                       float distanceSquared) const {
  const AITargetSystemBaseData& p = Params();
  // Reach is compared squared and strictly, so a target exactly at the maximum is out of range.
  const bool centralReaches = distanceSquared < p.visionRangeMax * p.visionRangeMax;
  const bool peripheralReaches = distanceSquared < p.visionPeripheralRangeMax * p.visionPeripheralRangeMax;
  // The same answer as the range's. Both cones are tested and their
  // answers joined without a branch: which cone holds a target, and
  // whether it is in reach, are guesses a branch would often miss.
  const ConePlace place = PlaceOf(record, eye, direction);
  const bool central = ai_vision::CentralHolds(p, place.along, place.acrossSquared, place.radius);
  const bool peripheral = ai_vision::PeripheralHolds(p, place.along, place.acrossSquared, place.radius);
  // The peripheral reach counts only when the central cone does not hold the target, as in
  // GetVisionRange. With the defaults, a target 60 away in the central cone is in range (3600 <
  // 22500), while one 60 away in the peripheral cone alone is not (3600 > 2500).
  return (central & centralReaches) | (!central & peripheralReaches & peripheral);
}

float AITargetSystemBase::VisionRangeBound() const {
  const AITargetSystemBaseData& p = Params();
  // The larger maximum, whichever cone has it, since a configuration may give the peripheral cone
  // the longer reach. GetVisionRange never returns more than this.
  return std::max(p.visionRangeMax, p.visionPeripheralRangeMax);
}


AITargetSystemBase::SightPass AITargetSystemBase::FreshSightPass() const {
  SightPass pass;
  pass.sky = SkyFactor();
  pass.here = agent_->GetPosition();
  pass.perception = &agent_->World().Perception();
  pass.looks = &agent_->World().TargetLooks();
  return pass;
}

// Strengths asked for until EndSightPass use the sky factor and agent position saved here, so a
// pass left open would keep scoring with old values. The eye's position and direction are still
// read for each target.
void AITargetSystemBase::BeginSightPass() { pass_ = FreshSightPass(); }

void AITargetSystemBase::EndSightPass() { pass_.reset(); }

inline float AITargetSystemBase::StrengthIn(const AITargetRecord& record, const SightPass& pass) const {
  const AITargetSystemBaseData& p = Params();
  const ::Entity& target = *record.entity;
  const AIEntityView& view = record.view;
  const Vector3 targetPosition = view.position;
  const Vector3 here = pass.here;
  const Vector3 toTarget = targetPosition - EyePosition();
  // The angle to the target is below half the field of view when its
  // cosine is above that half's (the eye direction is a unit vector).
  const float toTargetSize = toTarget.Size();
  // Here the target's position is tested as a point, unlike the sphere in the range methods, so a
  // target whose edge alone touches the central cone is scored with the peripheral pair.
  // Multiplying by the length instead of dividing keeps a target right at the eye from causing a
  // division by zero.
  const bool central = p.visionFov >= ai_vision::kTwoPi ||
                       (toTargetSize > 0.0f && EyeDirection().Dot(toTarget) > p.centralCos * toTargetSize);
  // The distance runs from the agent's position, not from its eye, which serves only for the
  // angle.
  const float d = (targetPosition - here).Size();
  const float minimum = central ? p.visionRangeMin : p.visionPeripheralRangeMin;
  const float maximum = central ? p.visionRangeMax : p.visionPeripheralRangeMax;
  float s = 1.0f;
  if (d > maximum) {
    s = 0.0f;
  } else if (d > minimum) {
    // Falls in a straight line from 1 at the minimum to 0 at the maximum. With the defaults, a
    // central target at 125 gives (150 - 125) / 50 = 0.5, and a peripheral one at 40 gives (50 -
    // 40) / 20 = 0.5.
    s = (maximum - d) / (maximum - minimum);
  }
  s *= p.TeamMultiplier(view.team);
  s *= ai_vision::LooksFactor(*pass.looks, target, view, p.visionManSizeStand, p.visionManSizeCrouch,
                              p.visionManSizeProne);
  const Vector3 velocity = view.velocity;
  const float w = velocity.Size();
  if (w > 0.001f) {
    const Vector3 fromAgent = targetPosition - here;
    const float length = d;
    if (length > 0.001f) {
      // The speed less its part along the line of sight, divided by the distance; running straight
      // towards or away from the agent gives 0. A target moving at 10 squarely across the view at
      // distance 10 gives 1.
      const float omega = (w - std::fabs(velocity.Dot(fromAgent * (1.0f / length)))) / length;
      if (omega > p.visionAngularSpeedMax) {
        s *= p.visionAngularSpeedMaxMult;
      } else if (omega > p.visionAngularSpeedMin) {
        const float t = (omega - p.visionAngularSpeedMin) / (p.visionAngularSpeedMax - p.visionAngularSpeedMin);
        // Blends from 1 at the lower limit to the full multiplier at the upper. For an angular
        // speed of 1 with the defaults, t is 0.9 / 3.04 = 0.296 and the factor 0.296 x 1.4 + 0.704
        // = 1.118.
        s *= t * p.visionAngularSpeedMaxMult + (1.0f - t);
      }
    } else {
      // Practically on top of the agent there is no usable line of sight to divide by, so a moving
      // target gets the full multiplier.
      s *= p.visionAngularSpeedMaxMult;
    }
  }
  return s * pass.sky;
}

float AITargetSystemBase::CalcVisionStrength(const AITargetRecord& record) const {
  // Outside a pass, a snapshot is built for this one call, which is correct but works out the sky
  // factor again each time.
  return pass_ ? StrengthIn(record, *pass_) : StrengthIn(record, FreshSightPass());
}

float AITargetSystemBase::SkyFactor() const {
  const AITargetSystemBaseData& p = Params();
  const AIPerception& perception = agent_->World().Perception();
  // The three effects multiply. With fog, rain and night all at 1, the default multipliers leave
  // 0.1 x 0.3 x 0.3 = 0.009 of the strength.
  return AIVisionLerp(p.visionFogMinMult, p.visionFogMaxMult, perception.Fog()) *
         AIVisionLerp(p.visionRainMinMult, p.visionRainMaxMult, perception.Rain()) *
         AIVisionLerp(p.visionNightMinMult, p.visionNightMaxMult, perception.Night());
}

void AITargetSystemAmbientLifeData::Load(const ParamEntry& targetClass, AIWorld& world) {
  AITargetSystemData::Load(targetClass, world);
  visionRangeMin = FloatOr(targetClass, "visionRangeMin", 10.0f);
  visionRangeMax = FloatOr(targetClass, "visionRangeMax", 40.0f);
  if (!(visionRangeMax > visionRangeMin)) visionRangeMax = visionRangeMin + 1.0f;
  visionManSizeStand = FloatOr(targetClass, "visionManSizeStand", 1.0f);
  visionManSizeCrouch = FloatOr(targetClass, "visionManSizeCrouch", 0.6f);
  visionManSizeProne = FloatOr(targetClass, "visionManSizeProne", 0.2f);
  visionNightMinMult = FloatOr(targetClass, "visionNightMinMult", 1.0f);
  visionNightMaxMult = FloatOr(targetClass, "visionNightMaxMult", 0.5f);
  // The values from here on follow the range correction above, which keeps inverseSpan from
  // dividing by zero. The data class spells out the same results for its defaults, so a changed
  // default has to be changed there as well.
  rangeMinSquared = visionRangeMin * visionRangeMin;
  rangeMaxSquared = visionRangeMax * visionRangeMax;
  inverseSpan = 1.0f / (visionRangeMax - visionRangeMin);
  // Candidates are gathered 20 beyond the farthest sight, 60 with the default range.
  candidateRadius = visionRangeMax + 20.0f;
  nightSpan = visionNightMaxMult - visionNightMinMult;
}

const AITargetSystem::Entry& AITargetSystemAmbientLife::AmbientLifeEntry() {
  static const Entry entry =
      Entry::Init("AmbientLife", &MakeAIClass<AITargetSystemData, AITargetSystemAmbientLifeData>,
                  &MakeAIClass<AITargetSystem, AITargetSystemAmbientLife>);
  return entry;
}

void AITargetSystemAmbientLife::Simulate(float) { StepAs(*this); }

const AITargetSystemAmbientLifeData& AITargetSystemAmbientLife::Params() const {
  static const AITargetSystemAmbientLifeData defaults;
  return data_ != nullptr ? static_cast<const AITargetSystemAmbientLifeData&>(*data_) : defaults;
}

float AITargetSystemAmbientLife::GetVisionRange(const AITargetRecord&, const Vector3&, const Vector3&) const {
  return Params().visionRangeMax;
}

float AITargetSystemAmbientLife::VisionRangeBound() const { return Params().visionRangeMax; }

float AITargetSystemAmbientLife::GetCandidateRadius() const { return Params().candidateRadius; }

float AITargetSystemAmbientLife::CalcVisionStrength(const AITargetRecord& record) const {
  const ProfilerScope scope("AItsalCalcVisionStrength", "AITargetSystemAmbientLife::CalcVisionStrength");
  const AITargetSystemAmbientLifeData& p = Params();
  const AIWorld& world = agent_->World();
  const ::Entity& target = *record.entity;
  const float q = (record.view.position - agent_->GetPosition()).SquaredSize();
  float s = 0.0f;
  // Working with squares leaves the square root to targets between the two ranges. With the
  // defaults, a target at 25 has q = 625, between 100 and 1600, and gets (40 - 25) / 30 = 0.5.
  if (!(q > p.rangeMaxSquared)) {
    s = 1.0f;
    if (q > p.rangeMinSquared) s = (p.visionRangeMax - std::sqrt(q)) * p.inverseSpan;
  }
  s *= ai_vision::LooksFactor(world.TargetLooks(), target, record.view, p.visionManSizeStand, p.visionManSizeCrouch,
                              p.visionManSizeProne);
  // The same straight blend as AIVisionLerp, with the span worked out in Load. Full night with the
  // defaults gives 1.0 - 0.5 = 0.5.
  return s * (p.visionNightMinMult + world.Perception().Night() * p.nightSpan);
}

}  // namespace zrn
