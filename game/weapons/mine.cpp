/*
 * Keeps one placed mine running in either of two states. While active it counts timeToLive_ down
 * to the next trigger check, so here that field is an interval and not a lifetime; each check
 * either explodes the mine or draws a new interval. Once disarmed it checks no more and only rolls
 * onto its side. The active flag is what disarming changes, the generic update carries and the
 * archive stores.
 */
#include "game/weapons/mine.h"

#include <algorithm>
#include <cmath>

#include "config/param_archive.h"
#include "entities/entity_ai.h"
#include "entities/entity_messages.h"
#include "entities/person.h"
#include "game/inventory/magazine.h"
#include "game/weapons/ammunition/ammo_type.h"
#include "game/weapons/shot_messages.h"
#include "game/weapons/shot_shell.h"
#include "landscape/landscape.h"
#include "network/messages/network_transfer.h"

namespace mine_impl {
namespace {

// The roll of a disarmed mine: 0.5 rad/s until its side axis points this
// high (30 degrees up).
constexpr float kRollSpeed = 0.5f;
constexpr float kRolledSide = 0.5f;
// The checks come every 0.4 to 0.6 s.
constexpr float kCheckMiddle = 0.5f;
constexpr float kCheckSpread = 0.1f;
constexpr float kActiveChangedError = 100.0f;

Person* AsPerson(EntityAI* entity) {
  return entity != nullptr && entity->IsKindOf(NetworkObjectKind::Person) ? static_cast<Person*>(entity) : nullptr;
}

}  // namespace
}  // namespace mine_impl

bool CheckMineTrigger(const Vector3& position) {
  Landscape* const landscape = CurrentLandscape();
  if (landscape == nullptr) return false;
  bool triggered = false;
  // The callback cannot end the walk, so once triggered is set it returns at once for the
  // remaining objects.
  landscape->ForEachObjectNear(position, std::sqrt(kMineTriggerRangeSquared), [&](Object& object) {
    if (triggered || !object.IsKindOf(NetworkObjectKind::Entity)) return;
    const auto& entity = static_cast<const Entity&>(object);
    // Only what the World simulates: the map's own objects never do.
    if (entity.IsStaticMapObject() || entity.IsMarkedDeleted()) return;
    if (!(entity.GetMass() >= kMineTriggerMass)) return;
    // Squares are compared: an entity 5 m off gives 25 and triggers, one 7 m off gives 49 and does
    // not.
    triggered = (entity.GetVisualState().Position() - position).SquaredSize() <= kMineTriggerRangeSquared;
  });
  return triggered;
}

Mine::Mine(EntityAIFull* shooter, const AmmoType& ammo) : PlacedExplosive(shooter, ammo) { ScheduleCheck(); }

void Mine::ScheduleCheck() {
  using namespace mine_impl;
  // A draw of 0 gives 0.4 s, 0.5 gives 0.5 s and 1 gives 0.6 s, so the checks of mines laid
  // together spread over different frames.
  timeToLive_ = kCheckMiddle - kCheckSpread + 2.0f * kCheckSpread * CurrentShotDraws().Uniform();
}

void Mine::Simulate(float deltaT, int32_t) {
  if (IsMarkedDeleted()) return;
  if (!active_) {
    RollOver(deltaT);
    return;
  }
  timeToLive_ -= deltaT;
  // Copies owned elsewhere count down too but never check, so one machine alone decides on the
  // explosion.
  if (!IsLocal() || timeToLive_ >= 0.0f) return;
  if (CheckMineTrigger(CurrentState().Position())) {
    Explode();
    return;
  }
  // Without a new interval the timer would stay below zero and the mine would check in every step.
  ScheduleCheck();
}

void Mine::RollOver(float deltaT) {
  using namespace mine_impl;
  const Matrix4& frame = CurrentState().Transform();
  const float side = frame.orientation.Aside().y;
  if (!(side < kRolledSide) || !(deltaT > 0.0f)) return;
  // The height still missing is used as an angle in radians. The side axis never rises by more
  // than the angle turned, so the roll cannot pass the limit: at a height of 0.48 a step of 0.1 s
  // turns 0.02 rad and not 0.05.
  const float angle = std::min(kRollSpeed * deltaT, kRolledSide - side);
  Matrix3 turn;
  turn.SetRotationAxis(frame.orientation.Direction(), angle);
  Matrix4 rolled = frame;
  rolled.orientation = turn * frame.orientation;
  Move(rolled);
}

bool Mine::GetActionArguments(AutoArray<RString>&, int32_t action) const {
  return action == action_type::kTakeMine || action == action_type::kDeactivateMine;
}

void Mine::CollectPlacedActions(const ActionCollector& collect, EntityAI* person) {
  Person* const acting = mine_impl::AsPerson(person);
  if (acting == nullptr || IsMarkedDeleted() || !acting->CanDeactivateMines()) return;
  if (active_) Offer(collect, action_type::kDeactivateMine);
  const RString& itemClass = Ammo().defaultMagazine;
  if (itemClass.IsEmpty()) return;
  // The item is made to ask where it would go, and dropped again.
  const Ref<Object> item = NewMagazineOf(itemClass);
  if (item != nullptr && HasPlaceFor(*acting, *AsMagazine(item.Get()))) Offer(collect, action_type::kTakeMine);
}

void Mine::PerformPlacedAction(const Action& action, EntityAI* person) {
  if (action.Type() == action_type::kDeactivateMine) {
    active_ = false;
    MarkNetworkDirty(NMCUpdateGeneric);
    return;
  }
  if (action.Type() == action_type::kTakeMine && person != nullptr) Take(*person);
}

void Mine::Take(EntityAI& person) {
  const RString& itemClass = Ammo().defaultMagazine;
  if (itemClass.IsEmpty() || IsMarkedDeleted()) return;
  const Ref<Object> item = NewMagazineOf(itemClass);
  Magazine* const magazine = item != nullptr ? AsMagazine(item.Get()) : nullptr;
  // A mine is never lost: it stays where it lies unless it has a place.
  if (magazine == nullptr || !HasPlaceFor(person, *magazine)) return;
  // Marking the mine first makes a second Take return early, so one mine yields one magazine. The
  // place was checked before, while the mine could still stay.
  SetDelete();
  magazine->GiveToPerson(person);
}

int32_t Mine::GetNMType(int32_t updateClass) const {
  if (updateClass == NMCUpdateGeneric) return NetworkMessageUpdateMine::kType;
  return PlacedExplosive::GetNMType(updateClass);
}

int32_t Mine::TransferMsg(NetworkMessageContext& context) {
  const int32_t result = PlacedExplosive::TransferMsg(context);
  if (context.MessageClass() != NMCUpdateGeneric || result > 1) return result;
  auto* const message = AsRecord<NetworkMessageUpdateMine>(context.Record());
  if (message == nullptr) return kNetworkTransferOk;
  if (context.IsSending()) {
    message->active = active_;
  } else if (!IsLocal()) {
    // The owner's word; the machine that owns the mine takes none.
    active_ = message->active;
  }
  return kNetworkTransferOk;
}

float Mine::CalculateKindError(const NetworkMessage& lastSent, int32_t updateClass) const {
  float error = PlacedExplosive::CalculateKindError(lastSent, updateClass);
  if (updateClass != NMCUpdateGeneric) return error;
  const auto* const message = AsRecord<NetworkMessageUpdateMine>(&lastSent);
  // A flag that differs from the last one sent adds 100 to the error, so a base error of 3 becomes
  // 103.
  if (message != nullptr && message->active != active_) error += mine_impl::kActiveChangedError;
  return error;
}

LSError Mine::Serialize(ParamArchive& archive) {
  if (const LSError error = PlacedExplosive::Serialize(archive); error != LSOK) return error;
  if (archive.GetArVersion() < 1) return LSOK;
  // A save without the entry means an active mine, whatever the flag held before loading.
  if (archive.IsLoading() && !archive.Exists("active")) {
    active_ = true;
    return LSOK;
  }
  return archive.SerializeBool("active", active_, 1);
}
