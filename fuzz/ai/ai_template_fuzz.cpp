// Arbitrary configuration text as a configuration root, loaded as the server
// loads its agent AI: the game's AI classes registered by name, "AIParams"
// (noise system, teams) with "GroupBehaviourTemplates" (packs, herds and
// ambient-life groups), then the "AIAgentTemplate" class of each class of
// "CfgVehicles" (the first 64) through the template bank: name and team,
// high-level behaviour with its slots, their behaviours' data, sounds and
// movement blocks, the alert levels, activities, target system, noise and
// path agent. Movement blocks may name the path filters "Infected",
// "Animal" and "Spawn" of a stand-in navigation.
//
// Whatever the text, every tuning number the loaders keep is finite,
// clamped values stay in their ranges (a sound's repeat pause within 0.1 s
// to an hour), slots and levels are among their behaviour's names, a movement
// block's filter is one the navigation holds or a default, a template that
// failed says why, and asking the bank again for a template hands back the
// same one without new errors.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/agent/ai_activities.h"
#include "ai/agent/ai_agent_template.h"
#include "ai/agent/ai_alert_system.h"
#include "ai/agent/ai_behaviour.h"
#include "ai/agent/ai_behaviour_hl.h"
#include "ai/agent/ai_class_registry.h"
#include "ai/agent/ai_movement_params.h"
#include "ai/agent/ai_noise_system.h"
#include "ai/agent/ai_path_agent.h"
#include "ai/agent/ai_sound_set.h"
#include "ai/agent/ai_target_system.h"
#include "ai/agent/ai_teams.h"
#include "ai/agent/ai_world.h"
#include "ai/ai_world.h"
#include "ai/behaviours/ai_target_system_vision.h"
#include "ai/behaviours/ambient_life_behaviour_hl.h"
#include "ai/behaviours/ambient_life_calm_behaviour.h"
#include "ai/behaviours/ambient_life_group.h"
#include "ai/behaviours/animal_group_behaviour.h"
#include "ai/behaviours/animal_life_cycle.h"
#include "ai/behaviours/fireplace_behaviour.h"
#include "ai/behaviours/flee_from_targets_behaviour.h"
#include "ai/behaviours/go_to_target_behaviour.h"
#include "ai/behaviours/graze_behaviour.h"
#include "ai/behaviours/graze_rest_behaviour.h"
#include "ai/behaviours/hunt_behaviour.h"
#include "ai/behaviours/idle_behaviour.h"
#include "ai/behaviours/predator_behaviour_hl.h"
#include "ai/behaviours/predators_group.h"
#include "ai/behaviours/siege_behaviour.h"
#include "ai/behaviours/threat_behaviours.h"
#include "ai/behaviours/wild_herbivore_behaviour_hl.h"
#include "ai/behaviours/wild_herbivores_group.h"
#include "ai/behaviours/zombie_alerted_behaviour.h"
#include "ai/behaviours/zombie_behaviour_hl.h"
#include "ai/behaviours/zombie_calm_behaviour.h"
#include "ai/game_ai_types.h"
#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "core/math/vector3.h"
#include "fuzz/support/fuzz_entry.h"
#include "navmesh/path_graph_filter.h"
#include "navmesh/path_graph_filters.h"

namespace ai_template_fuzz {
namespace {

using zrn::AIMovementParams;

// 65536 bytes. A longer input is passed over rather than failed.
constexpr size_t kMaxInputBytes = 1u << 16;
// Bounds the template classes collected, and with them the templates the bank may hold at the end.
constexpr size_t kMaxTemplateClasses = 64;
// The bounds the loaders clamp weights and durations into.
constexpr int32_t kMaxWeight = 1 << 24;
constexpr float kLongestSeconds = 3600.0f;

// A broken rule ends the process at once through a trap, which a fuzzer records together with the
// input. Unlike assert it stays in builds that define NDEBUG.
void Require(bool holds) {
  if (!holds) __builtin_trap();
}

void RequireFinite(std::initializer_list<float> values) {
  for (const float value : values) Require(std::isfinite(value));
}

// A NaN fails both comparisons, so a range check also refuses it and needs no RequireFinite beside
// it.
void RequireWithin(float value, float lowest, float highest) { Require(value >= lowest && value <= highest); }

// Costs are compared exactly: a filter matches when it was taken over whole, not when just its
// flags agree.
bool SameFilter(const zrn::PathGraphFilter& a, const zrn::PathGraphFilter& b) {
  return a.includeFlags == b.includeFlags && a.excludeFlags == b.excludeFlags &&
         a.exclusiveFlags == b.exclusiveFlags && a.costs == b.costs;
}

// The navigation as far as the loaders see it: three named path filters,
// each unlike the movement records' own defaults. No agent is ever made.
class FilterNavigation final : public zrn::AIPathGraphWorld {
 public:
  // The filters are stored twice: filters_ is what the loaders search by name, named_ is the plain
  // list that Holds compares with. A filter added to filters_ must join named_ too, or a movement
  // block that names it would trap in CheckMovement.
  FilterNavigation() {
    zrn::PathGraphFilter infected;
    infected.includeFlags = 0x0007;
    infected.excludeFlags = 0x01B2;
    zrn::PathGraphFilter animal;
    animal.includeFlags = 0x0011;
    animal.excludeFlags = 0x0048;
    // With these costs set, a record that took over the animal flags but other costs does not
    // match this filter.
    animal.costs[1] = 3.0f;
    animal.costs[2] = 0.0f;
    zrn::PathGraphFilter spawn;
    spawn.includeFlags = 0x0001;
    spawn.excludeFlags = 0x0040;
    spawn.exclusiveFlags = 0x0001;
    Require(filters_.Add("Infected", infected) && filters_.Add("Animal", animal) && filters_.Add("Spawn", spawn));
    named_ = {infected, animal, spawn};
  }

  std::unique_ptr<zrn::AIPathAgent> CreateAgent(const zrn::AIAgentPathParams&, const Vector3&) override {
    return nullptr;
  }
  void ReleaseAgent(std::unique_ptr<zrn::AIPathAgent>) override {}
  std::optional<Vector3> NearestNavMeshPoint(const Vector3&, float, uint16_t, uint16_t) const override {
    return std::nullopt;
  }
  // CheckBehaviourData compares this address with the one in the behaviour data, so it has to be
  // the same on each call.
  const zrn::PathGraphFilters* Filters() const override { return &filters_; }

  // A movement record's filter is the one it was made with, the default of
  // a block without "pathFilter", or one of the named.
  bool Holds(const zrn::PathGraphFilter& filter) const {
    if (SameFilter(filter, AIMovementParams::ConstructedFilter()) ||
        SameFilter(filter, AIMovementParams::DefaultFilter()))
      return true;
    return std::any_of(named_.begin(), named_.end(),
                       [&](const zrn::PathGraphFilter& named) { return SameFilter(filter, named); });
  }

 private:
  zrn::PathGraphFilters filters_;
  std::vector<zrn::PathGraphFilter> named_;
};

// Made on first use and never destroyed, so pointers that worlds and behaviour data hold to it
// stay valid up to the exit. The static pointer keeps it reachable, so a leak checker does not
// count it as lost.
FilterNavigation& Navigation() {
  static FilterNavigation* const navigation = new FilterNavigation();
  return *navigation;
}

// The comparison is by content and case: "calm" is not "Calm".
bool NamedIn(const std::string& name, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* candidate) { return name == candidate; });
}

// Speeds, radii and ranges are checked for being finite, not for a range or for min below max.
void CheckMovement(const AIMovementParams& movement) {
  RequireFinite({movement.maxSpeed, movement.optimalSpeed, movement.minSpeed, movement.acceleration,
                 movement.maxAngleSpeed, movement.slowRadius, movement.stopRadius, movement.goalSpeed,
                 movement.waypointRadius, movement.maxSpeedRange, movement.optimalSpeedRange,
                 movement.startAnimationMaxSpeed});
  // Masking out the three known flags must leave nothing; any other bit set in flags leaves a
  // non-zero rest and traps. A new movement flag has to join this mask.
  Require((movement.flags & ~(zrn::kMovementUseStartAnimation | zrn::kMovementSlowToTurn |
                              zrn::kMovementSmoothAcceleration)) == 0);
  Require(Navigation().Holds(movement.pathFilter));
}

// The bound 1 << 24 is 16777216. Even 127 weights at that bound add up to 2130706432, which still
// fits in int32_t.
void CheckWeight(int32_t weight) { Require(weight >= 0 && weight <= kMaxWeight); }

void CheckDuration(float seconds) { RequireWithin(seconds, 0.0f, kLongestSeconds); }

// A set may be absent: null passes, and the numbers are looked at only when there is one.
void CheckSounds(const zrn::AISoundSet* sounds) {
  if (sounds != nullptr) RequireFinite({sounds->distance, sounds->volume, sounds->probability});
}

// Checks what all behaviour data share, then finds the concrete class by dynamic_cast and checks
// its own fields. In each branch typeId must be the id of the behaviour that class belongs to, so
// that the id and the class cannot disagree. dynamic_cast also accepts classes derived from the
// one asked for, so a derived data class must be tested before its base.
void CheckBehaviourData(const zrn::AIBehaviourData& data) {
  // The data must point at the very object the navigation hands out, not at a copy.
  Require(data.pathFilters == Navigation().Filters());
  CheckSounds(data.soundsEntering.get());
  CheckSounds(data.soundsExiting.get());
  CheckSounds(data.soundsDuring.get());
  // A shorter pause would play the sound every frame, a far longer one wrap
  // the next sound's time into the past.
  if (data.soundsDuring != nullptr) {
    // Both ends are checked on their own and not against each other. Without a sound to repeat the
    // pauses are not checked.
    RequireWithin(data.repeatTimeMin, zrn::kMinSoundRepeatSeconds, zrn::kMaxSoundRepeatSeconds);
    RequireWithin(data.repeatTimeMax, zrn::kMinSoundRepeatSeconds, zrn::kMaxSoundRepeatSeconds);
  }

  if (const auto* calm = dynamic_cast<const zrn::AIBehaviourZombieCalmData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourZombieCalm::FactoryEntry().id);
    // These four are whole seconds, so the shared bound is cast: 3600 passes, 3601 and -1 trap.
    for (const int32_t seconds : {calm->standingDurationMin, calm->standingDurationMax, calm->walkingDurationMin,
                                  calm->walkingDurationMax}) {
      Require(seconds >= 0 && seconds <= static_cast<int32_t>(kLongestSeconds));
    }
    RequireFinite({calm->minLookTime, calm->maxLookTime});
    CheckMovement(calm->walkingMovement);
    CheckMovement(calm->crawlingMovement);
  } else if (const auto* alerted = dynamic_cast<const zrn::AIBehaviourZombieAlertedData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourZombieAlerted::FactoryEntry().id);
    // The list holds pointers, since an initializer_list of the records would copy all six.
    for (const AIMovementParams* movement :
         {&alerted->searchingAroundMovement, &alerted->searchingPerceptMovement, &alerted->chaseToAttackMovement,
          &alerted->searchingAroundCrawlMovement, &alerted->searchingPerceptCrawlMovement,
          &alerted->chaseToAttackCrawlMovement}) {
      CheckMovement(*movement);
    }
    RequireFinite({alerted->attackDistance, alerted->staminaChangeDuringChasing, alerted->targetVisionSelectionTime,
                   alerted->targetNoiseSelectionTime, alerted->visionTimeToChase});
  } else if (const auto* ambient = dynamic_cast<const zrn::AIBehaviourAmbientLifeCalmData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourAmbientLifeCalm::FactoryEntry().id);
    // weights and durations are walked whole, so an entry added to either is checked without a
    // change here.
    for (const int32_t weight : ambient->weights) CheckWeight(weight);
    for (const auto& range : ambient->durations) {
      CheckDuration(range.min);
      CheckDuration(range.max);
    }
    CheckMovement(ambient->walkingMovement);
  } else if (const auto* goTo = dynamic_cast<const zrn::AIBehaviourGoToTargetData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourGoToTarget::FactoryEntry().id);
    CheckMovement(goTo->movement);
  } else if (const auto* grazeRest = dynamic_cast<const zrn::AIBehaviourGrazeRestData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourGrazeRest::FactoryEntry().id);
    for (const int32_t weight : grazeRest->weights) CheckWeight(weight);
    for (const auto& range : grazeRest->durations) {
      CheckDuration(range.min);
      CheckDuration(range.max);
    }
    for (const AIMovementParams* movement : {&grazeRest->grazeMovement, &grazeRest->travelingMovement,
                                             &grazeRest->catchUpMovement, &grazeRest->drinkingMovement}) {
      CheckMovement(*movement);
    }
    // The safety times are held to 0 to 3600 s like the durations above, while the look angles
    // need just be finite.
    CheckDuration(grazeRest->safetyDuration.min);
    CheckDuration(grazeRest->safetyDuration.max);
    CheckDuration(grazeRest->safetyLookAngleChangeInterval);
    RequireFinite({grazeRest->safetyLookAngleMin, grazeRest->safetyLookAngleMax});
  } else if (const auto* graze = dynamic_cast<const zrn::AIBehaviourGrazeData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourGraze::FactoryEntry().id);
    // Here weights and times are single fields, unlike the arrays of the grazing and resting
    // branch above, so a new field must be added to these lists by hand.
    for (const int32_t weight : {graze->minLookWeight, graze->maxLookWeight, graze->grazeWeight, graze->walkWeight})
      CheckWeight(weight);
    CheckMovement(graze->walkingMovement);
    for (const float seconds : {graze->grazeDuration, graze->walkDuration, graze->lookDuration}) CheckDuration(seconds);
  } else if (const auto* flee = dynamic_cast<const zrn::AIBehaviourFleeFromTargetsData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourFleeFromTargets::FactoryEntry().id);
    RequireFinite({flee->minDistanceToTargetRatio});
    CheckMovement(flee->runMovement);
  } else if (const auto* unsure = dynamic_cast<const zrn::AIBehaviourNonSpecificThreatData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourNonSpecificThreat::FactoryEntry().id);
    CheckWeight(unsure->lookWeight);
    CheckWeight(unsure->sniffWeight);
    CheckDuration(unsure->lookDuration);
    CheckDuration(unsure->sniffDuration);
  } else if (const auto* threat = dynamic_cast<const zrn::AIBehaviourSpecificThreatData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourSpecificThreat::FactoryEntry().id);
    CheckWeight(threat->lookWeight);
    CheckWeight(threat->walkWeight);
    CheckDuration(threat->walkDuration);
    CheckDuration(threat->lookDuration);
    RequireFinite({threat->maxRotateAngle, threat->rotateAtStartAngleTolerance});
    CheckMovement(threat->walkingMovement);
  } else if (const auto* hunt = dynamic_cast<const zrn::AIBehaviourHuntData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourHunt::FactoryEntry().id);
    CheckMovement(hunt->movement);
    CheckMovement(hunt->attackMovement);
    // Distances, radii and cooldowns are checked for being finite; neither their sign nor the
    // order of Min and Max is tested.
    RequireFinite({hunt->attackRange, hunt->followingRadius, hunt->predictFollowingMinDistance,
                   hunt->regroupCooldownMin, hunt->regroupCooldownMax, hunt->regroupMinSpeed,
                   hunt->minDistanceToTargetRatio});
  } else if (const auto* siege = dynamic_cast<const zrn::AIBehaviourSiegeData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourSiege::FactoryEntry().id);
    CheckMovement(siege->movement);
    CheckMovement(siege->innerCircleMovement);
    CheckMovement(siege->attackMovement);
    RequireFinite({siege->innerRadius, siege->outerRadius, siege->directionChangeTimeMin,
                   siege->directionChangeTimeMax, siege->preferPlayerFOVCooldown, siege->attackDistance,
                   siege->innerRadiusMin, siege->innerRadiusMax});
  } else if (const auto* fireplace = dynamic_cast<const zrn::AIBehaviourFireplaceData*>(&data)) {
    Require(data.typeId == zrn::AIBehaviourFireplace::FactoryEntry().id);
    CheckMovement(fireplace->movement);
    RequireFinite({fireplace->radius, fireplace->directionChangeTimeMin, fireplace->directionChangeTimeMax});
  } else {
    // The only other registered behaviour has no data of its own.
    Require(dynamic_cast<const zrn::AIBehaviourIdleData*>(&data) != nullptr);
    // Any data class without a branch above traps in the cast, so a newly registered behaviour
    // with its own data needs a branch before this one.
    Require(data.typeId == zrn::AIBehaviourIdle::FactoryEntry().id);
  }
}

// The slots are the behaviour's own, each once; a valid template has them
// all, each with its behaviour's data.
void CheckSlots(const zrn::AIBehaviourHLData& hl, std::initializer_list<const char*> names, bool valid) {
  // The checks add up to a full match: names come from the list, none occurs twice, and a valid
  // template has as many slots as the list. With three names, three distinct slots from that list
  // must be all three.
  Require(hl.slots.size() <= names.size());
  for (size_t i = 0; i < hl.slots.size(); ++i) {
    const zrn::AIBehaviourSlot& slot = *hl.slots[i];
    Require(NamedIn(slot.slotName, names));
    // The id is derived from the name, so the two must still agree after loading.
    Require(slot.slotId == zrn::AINameId(slot.slotName.c_str()));
    for (size_t k = 0; k < i; ++k) Require(hl.slots[k]->slotName != slot.slotName);
    if (slot.behaviourData != nullptr) {
      CheckBehaviourData(*slot.behaviourData);
    } else {
      // A slot may lack its data in a template that was rejected, but not in a valid one.
      Require(!valid);
    }
  }
  if (valid) Require(hl.slots.size() == names.size());
}

// The levels are the behaviour's own, in its order, and the alert's ceiling
// is the highest of them.
void CheckAlert(const zrn::AIAlertParams& alert, std::initializer_list<const char*> names) {
  RequireFinite({alert.visionToAlertMultiplier, alert.noiseToAlertMultiplier, alert.continuousNoiseToAlertMultiplier,
                 alert.damageToAlertMultiplier, alert.maxAlert});
  Require(alert.levels.size() <= names.size());
  // Starting at 0 settles two cases: an alert without levels must have maxAlert 0, and levels that
  // are all negative leave the ceiling at 0 as well.
  float highest = 0.0f;
  for (size_t i = 0; i < alert.levels.size(); ++i) {
    const zrn::AIAlertLevel& level = alert.levels[i];
    Require(NamedIn(level.name, names));
    for (size_t k = 0; k < i; ++k) Require(alert.levels[k].name != level.name);
    RequireFinite({level.dropSpeed, level.dropDelay, level.maxAlertValue});
    highest = std::max(highest, level.maxAlertValue);
  }
  // Exact equality works because the expected ceiling is one of the level values or 0, not a
  // computed number: levels of 20, 50 and 100 need exactly 100.
  Require(alert.maxAlert == highest);
}

// Takes a template whose hlData is not null; CheckTemplate tests that first. As with behaviour
// data, the concrete class decides which slots and levels are expected, and typeId must agree with
// it.
void CheckHighLevel(const zrn::AIAgentTemplate& agentTemplate) {
  const zrn::AIBehaviourHLData& hl = *agentTemplate.hlData;
  const bool valid = agentTemplate.valid;
  if (const auto* zombie = dynamic_cast<const zrn::AIBehaviourHLZombieData*>(&hl)) {
    Require(hl.typeId == zrn::AIBehaviourHLZombie::FactoryEntry().id);
    // One list serves both slots and levels, because this behaviour uses the same three names for
    // both.
    const auto names = {"Calm", "Attracted", "Alerted"};
    CheckSlots(hl, names, valid);
    CheckAlert(zombie->alertSystemParams, names);
    // Its levels choose its slots: without all of them it is not used.
    if (valid) Require(zombie->alertSystemParams.levels.size() == names.size());
    RequireFinite({zombie->damageToCrawl, zombie->crawlProbability});
  } else if (const auto* ambient = dynamic_cast<const zrn::AIBehaviourHLAmbientLifeData*>(&hl)) {
    Require(hl.typeId == zrn::AIBehaviourHLAmbientLife::FactoryEntry().id);
    const auto names = {"Calm", "NonSpecificThreat", "Alerted"};
    CheckSlots(hl, names, valid);
    CheckAlert(ambient->alertSystemParams, names);
    if (valid) Require(ambient->alertSystemParams.levels.size() == names.size());
    // The lengths may be 0 but not negative, and isfinite is still needed because infinity passes
    // the comparison.
    for (const float length : {ambient->agentPathLength, ambient->agentPathUpdateDelta, ambient->agentPathMinLength})
      Require(std::isfinite(length) && length >= 0.0f);
  } else if (const auto* deer = dynamic_cast<const zrn::AIBehaviourHLWildHerbivoreData*>(&hl)) {
    Require(hl.typeId == zrn::AIBehaviourHLWildHerbivore::FactoryEntry().id);
    // Slots and levels have separate lists here, seven names against four. All seven slots are
    // asked of a valid template; the number of levels is not.
    CheckSlots(hl,
               {"Drinking", "CalmResting", "CalmGrazing", "CalmTravelling", "NonSpecificThreat", "SpecificThreat",
                "Alerted"},
               valid);
    CheckAlert(deer->alertSystemParams, {"Calm", "NonSpecificThreat", "SpecificThreat", "Alerted"});
    RequireFinite({deer->instantAlertRangeMin, deer->instantAlertRangeMax, deer->instantAlertStrength});
  } else {
    const auto* predator = dynamic_cast<const zrn::AIBehaviourHLPredatorData*>(&hl);
    // The last branch accepts no unknown class: a new high-level behaviour needs a branch above or
    // it traps here.
    Require(predator != nullptr);
    Require(hl.typeId == zrn::AIBehaviourHLPredator::FactoryEntry().id);
    CheckSlots(hl,
               {"CalmResting", "CalmTravelling", "Attracted", "Scared", "Hunting", "Eating", "Siege", "Fireplace"},
               valid);
    CheckAlert(predator->alertSystemParams, {"Calm", "Alerted", "AlertedExtra"});
    RequireFinite({predator->proximityAttackRange, predator->attackHeightDiffLow, predator->attackHeightDiffHigh,
                   predator->attackCooldown});
  }
}

void CheckTeam(const zrn::AIWorld& world, int32_t team, bool orNone) {
  // The sign is tested before the cast, so a negative team never turns into a huge unsigned index.
  // With orNone set, -1 passes as no team; in a world of two teams, 0 and 1 pass and 2 traps.
  Require((orNone && team == -1) || (team >= 0 && static_cast<size_t>(team) < world.Teams().Count()));
}

void CheckTargetSystem(const zrn::AIWorld& world, const zrn::AITargetSystemData& data) {
  RequireFinite({data.dynamicTargetRetentionDuration, data.maxTargetNoiseAge});
  const auto* const base = dynamic_cast<const zrn::AITargetSystemBaseData*>(&data);
  const auto* const ambient = dynamic_cast<const zrn::AITargetSystemAmbientLifeData*>(&data);
  // Comparing two truth values checks both directions: the id says base exactly when the class is
  // the base one. Data that fails both casts must then carry the simple id.
  Require((data.typeId == zrn::AITargetSystemBase::VXBaseEntry().id) == (base != nullptr));
  Require((data.typeId == zrn::AITargetSystemAmbientLife::AmbientLifeEntry().id) == (ambient != nullptr));
  if (base == nullptr && ambient == nullptr) Require(data.typeId == zrn::AITargetSystem::SimpleEntry().id);
  if (base != nullptr) {
    RequireFinite({base->visionRangeMin, base->visionRangeMax, base->visionFov, base->visionPeripheralRangeMin,
                   base->visionPeripheralRangeMax, base->visionPeripheralFov, base->visionManSizeStand,
                   base->visionManSizeCrouch, base->visionManSizeProne, base->visionAngularSpeedMin,
                   base->visionAngularSpeedMax, base->visionAngularSpeedMaxMult, base->visionNightMinMult,
                   base->visionNightMaxMult, base->visionRainMinMult, base->visionRainMaxMult,
                   base->visionFogMinMult, base->visionFogMaxMult, base->centralCos});
    // A pair given the wrong way round is widened from its lower end.
    Require(base->visionRangeMax >= base->visionRangeMin);
    Require(base->visionPeripheralRangeMax >= base->visionPeripheralRangeMin);
    Require(base->visionAngularSpeedMax >= base->visionAngularSpeedMin);
    for (const zrn::AIViewCone* cone :
         {&base->centralCone, &base->centralBlindCone, &base->peripheralCone, &base->peripheralBlindCone}) {
      // A cosine or sine lies in -1 to 1, and the comparison refuses NaN too.
      RequireWithin(cone->cosHalf, -1.0f, 1.0f);
      RequireWithin(cone->sinHalf, -1.0f, 1.0f);
    }
    for (const auto& [team, multiplier] : base->teamMultipliers) {
      // No team is not enough here: a multiplier has to belong to a team the world holds.
      CheckTeam(world, team, false);
      RequireFinite({multiplier});
    }
  }
  if (ambient != nullptr) {
    RequireFinite({ambient->visionRangeMin, ambient->visionRangeMax, ambient->visionManSizeStand,
                   ambient->visionManSizeCrouch, ambient->visionManSizeProne, ambient->visionNightMinMult,
                   ambient->visionNightMaxMult});
    Require(ambient->visionRangeMax >= ambient->visionRangeMin);
  }
}

void CheckTemplate(const zrn::AIWorld& world, const zrn::AIAgentTemplate& agentTemplate) {
  Require(agentTemplate.name.size() <= zrn::kMaxAINameBytes);
  // A template that is not used says why.
  if (!agentTemplate.valid) Require(!agentTemplate.errors.empty());
  CheckTeam(world, agentTemplate.teamId, true);
  if (agentTemplate.hlData != nullptr) {
    CheckHighLevel(agentTemplate);
  } else {
    Require(!agentTemplate.valid);
  }
  // An entry must hold data, and its id must be one of the two activities known here; a third
  // registered activity needs its id added.
  for (const auto& [id, activity] : agentTemplate.activityData) {
    Require(activity != nullptr);
    Require(id == zrn::AIActivityIdleStand::FactoryEntry().id || id == zrn::AIActivityPath::FactoryEntry().id);
  }
  // The target system is optional even in a valid template; when there is one it is checked
  // whether or not the template is valid.
  if (agentTemplate.targetSystemData != nullptr) CheckTargetSystem(world, *agentTemplate.targetSystemData);

  const zrn::AIAgentNoiseParams& noise = agentTemplate.noise;
  for (const float range : {noise.rangeMin, noise.rangeMax, noise.rangeShotMin, noise.rangeShotMax})
    RequireWithin(range, 0.0f, zrn::kMaxConfiguredNoiseRange);
  for (const auto& [team, multiplier] : noise.teamMultipliers) CheckTeam(world, team, false);

  RequireFinite({agentTemplate.pathAgent.radius, agentTemplate.pathAgent.height, agentTemplate.pathAgent.lengthRatio});
  // The finite check above is still needed, since an infinite ratio would pass this comparison.
  Require(agentTemplate.pathAgent.lengthRatio >= 1.0f);
}

// The part that packs and herds share; CheckGroupTemplate calls it from both branches before their
// own fields.
void CheckAnimalGroup(const zrn::BehaviourGroupAnimalsData& group) {
  RequireFinite({group.alertDistributionSpeed, group.catchUpTestDelay, group.catchUpStartRadius,
                 group.catchUpTargetRadius, group.groupRadius, group.spawnMinDistanceBetweenAgents,
                 group.agentPathLength, group.atNeedMinDuration, group.atNeedMaxDuration,
                 group.singleAgentSafeKeeperDelayMin, group.singleAgentSafeKeeperDelayMax,
                 group.safeKeeperIntervalMin, group.safeKeeperIntervalMax});
  // The world keeps no group without a day to follow.
  Require(!group.schedule.empty() && group.schedule.size() <= zrn::kMaxLifeCycleActivities);
  for (const zrn::LifeCycleActivity& activity : group.schedule) {
    RequireFinite({activity.endTimeMin, activity.endTimeMax});
    // This relies on kNeedGraze being the lowest and kNeedFood the highest need; a need added
    // outside that span must move a bound.
    Require(activity.need >= zrn::kNeedGraze && activity.need <= zrn::kNeedFood);
  }
}

void CheckGroupTemplate(const zrn::AIGroupBehaviourData& data) {
  // What the world finds by id must be usable; a template it did not keep comes back null and does
  // not reach this function.
  Require(data.Usable());
  if (const auto* pack = dynamic_cast<const zrn::BehaviourGroupPredatorsData*>(&data)) {
    Require(data.typeId == zrn::BehaviourGroupPredators::FactoryEntry().id);
    CheckAnimalGroup(*pack);
    RequireFinite({pack->preyAttractionRange, pack->maxHuntingTime, pack->huntingCooldown, pack->eatingTime,
                   pack->innerOuterCircleRatio, pack->siegeAttackCountdownMin, pack->siegeAttackCountdownMax,
                   pack->nearSiegeRadius, pack->huntAttackCountdownMin, pack->huntAttackCountdownMax,
                   pack->lifeCycleGroupSpeed, pack->huntingGroupSpeed, pack->escapingGroupSpeed, pack->killLODRatio,
                   pack->targetEscapingSpeed, pack->nearFireplaceRadius, pack->fireplaceSiegeDuration,
                   pack->changeTargetCooldown, pack->changeTargetAlertRatio, pack->changeTargetEffectRadius,
                   pack->subgroupSpacingMax});
    // The keys written as whole numbers are read as whole numbers.
    for (const float whole : {pack->endAttractionRange, pack->endAttractionTime, pack->attractionCooldown}) {
      // A value cut to its whole part must stay the same: 30 passes, 30.5 traps. isfinite is
      // needed as well, because infinity equals its own truncation.
      Require(std::isfinite(whole) && whole == std::trunc(whole));
    }
  } else if (const auto* herd = dynamic_cast<const zrn::BehaviourGroupWildHerbivoresData*>(&data)) {
    Require(data.typeId == zrn::BehaviourGroupWildHerbivores::FactoryEntry().id);
    CheckAnimalGroup(*herd);
    RequireFinite({herd->grazingGroupSpeed, herd->runningGroupSpeed, herd->runAwayGroupDistance});
  } else {
    const auto* ambient = dynamic_cast<const zrn::BehaviourGroupAmbientLifeData*>(&data);
    Require(ambient != nullptr);
    Require(data.typeId == zrn::BehaviourGroupAmbientLife::FactoryEntry().id);
    // Both counts are held to at least one agent and to the cluster limit, but they are not
    // compared with each other.
    for (const int32_t count : {ambient->groupMinCount, ambient->groupMaxCount})
      Require(count >= 1 && count <= zrn::kMaxAmbientClusterSize);
    RequireFinite({ambient->groupRadius, ambient->spawnMinDistanceBetweenAgents});
  }
}

// Every class of "GroupBehaviourTemplates" whose name the world kept.
void CheckGroupTemplates(const zrn::AIWorld& world, const ParamFile& config) {
  const ParamEntryPtr templates = config.FindEntry("GroupBehaviourTemplates");
  // A configuration without this class, or with a plain value of that name, has no group templates
  // and is accepted.
  if (!templates || !templates->IsClass()) return;
  for (int i = 0; i < templates->GetEntryCount(); ++i) {
    const ParamEntryPtr entry = templates->GetEntryByIndex(i);
    if (!entry || !entry->IsClass()) continue;
    const std::string_view name = entry->GetName().CStr();
    // A name over the limit is passed over, as the world does not keep it.
    if (name.size() > zrn::kMaxAINameBytes) continue;
    const int32_t id = zrn::AINameId(entry->GetName().CStr());
    const zrn::AIGroupBehaviourData* const data = world.FindGroupTemplate(id);
    // Null means the world kept no template under this id, which arbitrary text may well cause, so
    // it is no failure.
    if (data == nullptr) continue;
    Require(data->templateId == id);
    CheckGroupTemplate(*data);
  }
}

// The "AIAgentTemplate" classes of the first classes of "CfgVehicles", as
// the light AI types read them.
std::vector<ParamEntryPtr> TemplateClasses(const ParamFile& config) {
  std::vector<ParamEntryPtr> found;
  const ParamEntryPtr vehicles = config.FindEntryNoInheritance("CfgVehicles");
  if (!vehicles || !vehicles->IsClass()) return found;
  // The limit counts classes found, not vehicles looked at: if the first 10 of 70 have no template
  // class, all 60 others are still collected.
  for (int i = 0; i < vehicles->GetEntryCount() && found.size() < kMaxTemplateClasses; ++i) {
    const ParamEntryPtr vehicle = vehicles->GetEntryByIndex(i);
    if (!vehicle || !vehicle->IsClass()) continue;
    // FindEntry, unlike the lookup of "CfgVehicles" above, may follow inheritance, so a vehicle
    // can take its template class from a parent.
    const ParamEntryPtr templateClass = vehicle->FindEntry("AIAgentTemplate");
    if (templateClass && templateClass->IsClass()) found.push_back(templateClass);
  }
  return found;
}

}  // namespace

// Returns 0 on all paths: text that does not parse or load is no finding, and a broken rule traps
// instead of returning.
extern "C" int VORN_FUZZ_ENTRY(ai_template_fuzz, TestOneInput)(const uint8_t* data, size_t size) {
  if (size > kMaxInputBytes) return 0;
  ParamFile config("fuzz.cpp");
  // The size is at most 65536 here, so the cast to int32_t cannot overflow.
  QIPreprocessedStream in(std::make_unique<QIStrStream>(data, static_cast<int32_t>(size)));
  if (config.ParseStream(in) != LSOK) return 0;

  // The world keeps the teams, group templates and agent templates it read
  // (a second template of a name is never loaded), so each input gets a
  // world of its own; it costs no more than its registries. The navigation
  // it asks for path filters is made once.
  zrn::AIWorldLinks links;
  links.paths = &Navigation();
  zrn::AIWorld world(links);
  // The order matters: types are registered by name before the configuration refers to them, and
  // AIParams is loaded before the agent templates, whose teams are checked against the ones it
  // brings.
  RegisterGameAITypes(world);
  world.LoadAIParams(config);

  Require(world.Teams().Count() <= zrn::kMaxAITeams);
  RequireWithin(world.NoiseSystem().MaxNoiseRange(), 0.0f, zrn::kMaxConfiguredNoiseRange);
  RequireFinite({world.NoiseSystem().DampeningMultiplier()});
  CheckGroupTemplates(world, config);

  for (const ParamEntryPtr& templateClass : TemplateClasses(config)) {
    zrn::AIAgentTemplate* const made = world.Templates().FromConfig(*templateClass);
    if (made == nullptr) continue;
    // Counted before the second request: that returns the same object, so errors it added would
    // show in this very list.
    const size_t errors = made->errors.size();
    CheckTemplate(world, *made);
    // The bank loads a template once: asked again it hands back the same
    // one and says nothing new.
    Require(world.Templates().FromConfig(*templateClass) == made);
    Require(made->errors.size() == errors);
  }
  // A class yields one template at most, and at most 64 classes are asked for, so a larger count
  // would mean the bank holds templates nobody asked for.
  Require(world.Templates().Count() <= kMaxTemplateClasses);
  return 0;
}

}  // namespace ai_template_fuzz
