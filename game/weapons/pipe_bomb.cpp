/*
 * Runs a placed bomb's countdown, offers its actions and carries them out. They all work on
 * timeToLive_: the timer actions set or extend it, and Simulate counts it down and explodes the
 * local copy when it runs out or explode_ is set. Deactivating instead marks the bomb deleted,
 * after which it neither counts down nor offers actions.
 */
#include "game/weapons/pipe_bomb.h"

#include <cstdio>

#include "config/param_archive.h"
#include "entities/entity_ai.h"
#include "entities/person.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"

namespace pipe_bomb_impl {
namespace {

RString Seconds(float value) {
  // Even FLT_MAX, at 39 digits, fits in this buffer.
  char text[64];
  std::snprintf(text, sizeof(text), "%.0f", static_cast<double>(value));
  return RString(text);
}

Person* AsPerson(EntityAI* entity) {
  return entity != nullptr && entity->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(entity) : nullptr;
}

}  // namespace
}  // namespace pipe_bomb_impl

PipeBomb::PipeBomb(EntityAIFull* shooter, const AmmoType& ammo) : PlacedExplosive(shooter, ammo) {
  // Stands for a timer not started: a float this large does not change when a step's few seconds
  // are taken off.
  timeToLive_ = FLT_MAX;
}

PipeBomb* CastToPipeBomb(Object* object) { return dynamic_cast<PipeBomb*>(object); }
const PipeBomb* CastToPipeBomb(const Object* object) { return dynamic_cast<const PipeBomb*>(object); }

void PipeBomb::Simulate(float deltaT, int32_t) {
  if (IsMarkedDeleted()) return;
  timeToLive_ -= deltaT;
  // Other copies count down too but leave the explosion to the local one. Exactly 0 is not yet out
  // of time.
  if (IsLocal() && (explode_ || timeToLive_ < 0.0f)) Explode();
}

bool PipeBomb::GetActionArguments(AutoArray<RString>& arguments, int32_t action) const {
  using namespace pipe_bomb_impl;
  switch (action) {
    case action_type::kStartTimer: arguments.Add(Seconds(kTimerStep)); return true;
    case action_type::kSetTimer:
      arguments.Add(Seconds(kTimerStep));
      arguments.Add(Seconds(timeToLive_));
      return true;
    case action_type::kDeactivate: return true;
    default: return false;
  }
}

void PipeBomb::CollectPlacedActions(const ActionCollector& collect, EntityAI* person) {
  Person* const acting = pipe_bomb_impl::AsPerson(person);
  if (acting == nullptr || IsMarkedDeleted()) return;
  const bool owner = acting->OwnsPipeBomb(*this);
  if (owner) Offer(collect, IsTimerRunning() ? action_type::kSetTimer : action_type::kStartTimer);
  if (owner || acting->CanDeactivateExplosives()) Offer(collect, action_type::kDeactivate);
}

void PipeBomb::PerformPlacedAction(const Action& action, EntityAI* person) {
  switch (action.Type()) {
    case action_type::kStartTimer: timeToLive_ = kTimerStep; break;
    // With 12 seconds left the timer becomes 42; one not running starts at 30 instead of adding to
    // FLT_MAX.
    case action_type::kSetTimer: timeToLive_ = kTimerStep + (IsTimerRunning() ? timeToLive_ : 0.0f); break;
    case action_type::kDeactivate:
      if (person != nullptr) Deactivate(*person);
      break;
    default: break;
  }
}

void PipeBomb::Deactivate(EntityAI& person) {
  // Stops a second deactivation from producing a second magazine.
  if (IsMarkedDeleted()) return;
  const RString& named = Ammo().defaultMagazine;
  const Ref<Object> item = NewMagazineOf(named.IsEmpty() ? RString(kPipeBombFallbackItem) : named);
  // Without its item the bomb stays armed where it lies: none is lost.
  Magazine* const magazine = item != nullptr ? AsMagazine(item.Get()) : nullptr;
  if (magazine == nullptr) return;
  SetDelete();
  if (Person* const acting = pipe_bomb_impl::AsPerson(&person)) acting->RemovePipeBomb(*this);
  magazine->GiveToPerson(person);
}

LSError PipeBomb::Serialize(ParamArchive& archive) {
  if (const LSError error = PlacedExplosive::Serialize(archive); error != LSOK) return error;
  if (archive.GetArVersion() < 1) return LSOK;
  if (archive.IsLoading() && !archive.Exists("explosion")) {
    // Clears a flag set before loading, which would otherwise set off the restored bomb.
    explode_ = false;
    return LSOK;
  }
  return archive.SerializeBool("explosion", explode_, 1);
}
