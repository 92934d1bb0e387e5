// The entity passes of the World frame: each list is stepped with a step
// function of the entity layer that accumulates time and simulates an
// entity only once its period has passed; ordinary and fast entities in
// 0.05 s substeps plus a remainder, slow ones once a frame, very slow ones
// a slice a frame with a 5 s step.

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/profiler/profiler.h"
#include "landscape/landscape.h"
#include "world/cloudlet_limits.h"
#include "world/world.h"
#include "world/world_scene.h"

namespace {

constexpr float kSubstep = 0.05f;
constexpr float kVerySlowStep = 5.0f;
constexpr float kVerySlowShare = 0.2f;
// The precision byte of an entity no step pass has given one.
constexpr uint8_t kNoPrecision = 4;

}  // namespace

void World::StepList(EntityList& list, EntityStep step, float deltaT, int precision) {
  // Over the count the pass starts with: what joins during a step is
  // stepped from the next pass, and the array may move under a step.
  const int count = list.Size();
  const bool networked = mode_ == kModeNetware && precision == EntitiesDistributed::kVisibleNear;
  // The list lets no entity go while it is stepped: an entity that deletes
  // itself stays alive until its list's next clean-up.
  const EntityList::StepHold hold(list);
  for (int i = 0; i < count && i < list.Size(); ++i) {
    Entity* const entity = list.StepAt(i);
    if (entity == playerPerson_) continue;
    if (networked) {
      if (entity->IsLocal()) {
        entity->SetListIndex(static_cast<uint8_t>(precision));
        (entity->*step)(deltaT, precision);
      } else {
        const uint8_t own = entity->ListIndex();
        (entity->*step)(deltaT, own == kNoPrecision ? precision : own);
      }
      continue;
    }
    if (entity->IsSleeping()) continue;
    if (entity->IsLocal()) entity->SetListIndex(static_cast<uint8_t>(precision));
    (entity->*step)(deltaT, precision);
  }
}

void World::StepDistributed(EntitiesDistributed& container, EntityStep first,
                            EntityStep second, int firstClass, float deltaT) {
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    StepList(container[precision], precision <= firstClass ? first : second, deltaT, precision);
  }
}

void World::SimulateAllVehicles(float deltaT) {
  const ProfilerScope scope("wSimA", "World::SimulateAllVehicles");
  {
    const ProfilerScope distribute("wSimD", "World::SimulateAllVehicles");
    RedistributeTimed();
    UpdateRadioChannels();
    StepRadioChannels(deltaT);
  }
  const auto fastHooks = [this](bool before) {
    const int count = _fastVehicles.Size();
    const EntityList::StepHold hold(_fastVehicles);
    for (int i = 0; i < count && i < _fastVehicles.Size(); ++i) {
      Entity* const entity = _fastVehicles[i];
      if (before) {
        entity->PreSimulate();
      } else {
        entity->PostSimulate();
      }
    }
  };
  fastHooks(true);
  {
    const ProfilerScope cloudlets("wSimC", "World::SimulateCloudlets");
    SimulateCloudlets(deltaT);
  }
  {
    const ProfilerScope effects("wSimE", "World::SimulateEffects");
    SimulateEffects(deltaT);
  }
  {
    const ProfilerScope sources("wSimP", "World::SimulateEntityArray");
    SimulateEntityArray(deltaT);
  }
  const Entity* const person = playerPerson_;
  constexpr float kEverywhere = std::numeric_limits<float>::max();
  float rest = deltaT;
  {
    const ProfilerScope substeps("wSimO", "World::SimulateAllVehicles");
    while (rest > kSubstep) {
      SimulateAIVehicles(kSubstep, person, kEverywhere);
      SimulateVehiclesAndAnimals(kSubstep, &Entity::SimulateOptimized, &Entity::SimulateOptimized, 3);
      SimulateFastVehicles(kSubstep, &Entity::SimulateFastOptimized);
      rest -= kSubstep;
    }
  }
  {
    const ProfilerScope remainder("wSimR", "World::SimulateAllVehicles");
    SimulateAIVehicles(rest, person, kEverywhere);
    SimulateVehiclesAndAnimals(rest, &Entity::SimulateOptimizedOrRest, &Entity::SimulateOptimizedOrRest, 0);
    // The camera's own entities come with the camera layer.
    SimulatePlayerRest(rest, nullptr, nullptr);
    EvalPostponedEvents();
    SimulateFastVehicles(rest, &Entity::SimulateFastRest);
  }
  fastHooks(false);
  {
    const ProfilerScope slow("wSimB", "World::SimulateSlowVehicles");
    SimulateSlowVehicles(deltaT, &Entity::SimulateOptimized);
  }
  if (landscape_ != nullptr) landscape_->SimulatePhysics(deltaT);
}

void World::SimulateVehiclesAndAnimals(float deltaT, EntityStep first,
                                       EntityStep second, int firstClass) {
  CleanUpDistributed(_vehicles);
  CleanUpDistributed(_animals);
  ProcessWakeUps();
  ProcessSimulationSwitches();
  StepDistributed(_vehicles, first, second, firstClass, deltaT);
  StepDistributed(_animals, first, second, firstClass, deltaT);
  CleanUpDistributed(_vehicles);
  CleanUpDistributed(_animals);
  ProcessWakeUps();
  EvalPostponedEvents();
}

void World::SimulateFastVehicles(float deltaT, EntityStep step) {
  CleanUpList(_fastVehicles);
  StepList(_fastVehicles, step, deltaT, 0);
  CleanUpList(_fastVehicles);
}

void World::SimulateAIVehicles(float deltaT, const Entity* excluded, float nearDistance) {
  const bool everywhere = nearDistance == std::numeric_limits<float>::max();
  const auto walk = [&](EntityList& list, bool nearList) {
    const int count = list.Size();
    const EntityList::StepHold hold(list);
    for (int i = 0; i < count && i < list.Size(); ++i) {
      Entity* const entity = list.StepAt(i);
      if (entity->IsSleeping()) continue;
      if (excluded == nullptr && everywhere) {
        entity->SimulateAIOptimized(deltaT, list.Precision());
        continue;
      }
      if (entity == excluded) continue;
      if (!nearList) {
        entity->SimulateAIOptimized(deltaT, list.Precision());
        continue;
      }
      // With the largest distance every entity counts as near; a finite one
      // is measured from the scene camera, which comes with the camera
      // layer (until then at the origin).
      const bool far =
          !everywhere && entity->GetVisualState().Position().SquaredSize() >= nearDistance * nearDistance;
      if (far) {
        entity->SimulateAIOptimized(deltaT, list.Precision());
      } else {
        entity->SimulateAIRest(deltaT, 0);
      }
    }
  };
  for (int precision = 0; precision < EntitiesDistributed::kLists; ++precision) {
    walk(_vehicles[precision], precision == EntitiesDistributed::kVisibleNear);
  }
}

void World::SimulateSlowVehicles(float deltaT, EntityStep step) {
  {
    const ProfilerScope slow("wSimS", "World::SimulateSlowVehicles");
    CleanUpDistributed(_slowVehicles);
    if (!_sleepingItemsMovingOut.ToMoveOutOrDelete().Empty()) CleanUpList(_sleepingItemsMovingOut);
    StepDistributed(_slowVehicles, step, step, EntitiesDistributed::kLists, deltaT);
    CleanUpList(_sleepingItemsMovingOut);
    CleanUpDistributed(_slowVehicles);
  }
  const ProfilerScope verySlow("wSimV", "World::SimulateSlowVehicles");
  CleanUpList(_verySlowVehicles, &verySlowIndex_);
  const int count = _verySlowVehicles.Size();
  if (verySlowIndex_ < 0) verySlowIndex_ = 0;
  if (verySlowIndex_ < count) {
    const double wanted = std::nearbyint(static_cast<double>(count) * deltaT * kVerySlowShare + 0.5);
    const int slice = static_cast<int>(std::clamp(wanted, 0.0, static_cast<double>(count - verySlowIndex_)));
    const int end = verySlowIndex_ + slice;
    for (int i = verySlowIndex_; i < end && i < _verySlowVehicles.Size(); ++i) {
      Entity& entity = *_verySlowVehicles[i];
      if (&entity == playerPerson_ || entity.IsSleeping()) continue;
      if (entity.IsLocal()) entity.SetListIndex(0);
      (entity.*step)(kVerySlowStep, 0);
    }
    verySlowIndex_ = end;
  }
  if (verySlowIndex_ >= count) verySlowIndex_ = 0;
  CleanUpList(_verySlowVehicles, &verySlowIndex_);
}

void World::SimulateCloudlets(float deltaT) {
  // Scripts drop particles on a server that never prepares a scene: the
  // limit holds here too, not only where the scene is drawn.
  TrimCloudlets(cloudlets_, cloudletLimits_,
                [](Entity& cloudlet, float factor) { TheWorldScene().FadeCloudlet(cloudlet, factor); });
  const size_t count = cloudlets_.size();
  for (size_t i = 0; i < count && i < cloudlets_.size(); ++i) {
    const Ref<Entity> cloudlet = cloudlets_[i];
    cloudlet->Simulate(deltaT, 1);
  }
  std::erase_if(cloudlets_, [](const Ref<Entity>& cloudlet) { return cloudlet->IsDeleted(); });
}

void World::SimulateEffects(float deltaT) {
  // An effect may add another while it steps: the new one steps next frame.
  const size_t count = effects_.size();
  for (size_t i = 0; i < count && i < effects_.size(); ++i) {
    const Ref<Entity> effect = effects_[i];
    if (!effect->IsDeleted()) effect->Simulate(deltaT, 0);
  }
  std::erase_if(effects_, [](const Ref<Entity>& effect) { return effect->IsDeleted(); });
}

void World::SimulateEntityArray(float deltaT) {
  const size_t count = particleSources_.size();
  for (size_t i = 0; i < count && i < particleSources_.size(); ++i) {
    const Ref<Entity> source = particleSources_[i];
    source->Simulate(deltaT, 0);
  }
}

void World::SimulatePlayerRest(float deltaT, Entity* cameraEffectObject, Entity* cameraEntity) {
  if (cameraEffectObject != nullptr) cameraEffectObject->SimulateRest(deltaT, 0);
  if (cameraEntity != nullptr) cameraEntity->SimulateRest(deltaT, 0);
}
