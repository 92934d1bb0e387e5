#include <algorithm>
#include <vector>

#include "core/profiler/profiler.h"
#include "game/characters/man/man.h"
#include "game/characters/simulation/man_potential_state.h"
#include "objects/collision_buffer.h"
#include "objects/object_landscape.h"

namespace man_potential_check {
namespace {

constexpr int32_t kComponentPairBase = 100000;
constexpr float kPushOutMargin = 0.01f;
constexpr float kMinPushAlong = 0.1f;

int32_t ObjectComponentOf(const CollisionResult& contact) { return contact.component % kComponentPairBase; }

bool SameContactGroup(const CollisionResult& a, const CollisionResult& b) {
  return a.object == b.object && ObjectComponentOf(a) == ObjectComponentOf(b);
}

// Contact by contact, each group's shallowest non-zero contact lengthens
// the push-out along its normal; a normal that cannot add to the push-out
// makes it impossible (zero).
Vector3 BuildPushOut(const CollisionBuffer& contacts) {
  Vector3 push;
  int32_t at = 0;
  while (at < contacts.Size()) {
    const CollisionResult* shallowest = nullptr;
    int32_t end = at;
    while (end < contacts.Size() && SameContactGroup(contacts[at], contacts[end])) {
      const CollisionResult& contact = contacts[end];
      if (contact.under > 0.0f && (shallowest == nullptr || contact.under < shallowest->under)) shallowest = &contact;
      ++end;
    }
    at = end;
    if (shallowest == nullptr) continue;
    const float along = push.Dot(shallowest->normal);
    const float rest = shallowest->under - along;
    if (rest <= 0.0f) continue;
    if (along >= 0.0f) {
      push += shallowest->normal * rest;
      continue;
    }
    const Vector3 direction = push.Normalized();
    const Vector3 aside = shallowest->normal - direction * direction.Dot(shallowest->normal);
    const float reach = aside.Dot(shallowest->normal);
    if (reach < kMinPushAlong) return Vector3();
    push += aside * (rest / reach);
  }
  if (push.SquaredSize() > 0.0f) push += push.Normalized() * kPushOutMargin;
  return push;
}

}  // namespace
}  // namespace man_potential_check

float Man::ValidatePotentialState(const ManVisualState& candidate, bool setFlags, Vector3* pushOut, bool notify,
                                  AutoArray<Object*>* colliders) {
  if (pushOut != nullptr) *pushOut = Vector3();
  if (setFlags) {
    collisionOnlyPersons = false;
    collisionBlocking = false;
  }
  collisionStaticMain = false;
  if (!IsLocal() && !HasPlayerId()) return 0.0f;

  const ProfilerScope scope("manCl", "Man::ValidatePotentialState");
  CollisionBuffer contacts;
  // The grid's query can leave out the static objects but not the movable
  // ones: a resting character, which should meet only static objects, is
  // tested against all of them, so that it never misses one.
  CurrentObjectLandscape().ObjectCollision(contacts, *this, candidate, false, true);
  if (contacts.Empty()) return 0.0f;
  if (setFlags) collisionOnlyPersons = true;

  std::vector<ManContact> groups;
  groups.reserve(static_cast<size_t>(contacts.Size()));
  const Object* previousObject = nullptr;
  int32_t previousComponent = -1;
  bool firstGroup = true;
  for (const CollisionResult& contact : contacts) {
    if (contact.object == nullptr) continue;
    const int32_t component = man_potential_check::ObjectComponentOf(contact);
    const bool isStatic = contact.object->IsStaticMapObject();
    // Told to look past movables, the character meets only the main
    // component of static objects.
    if (ignoreNonStatic && (!isStatic || component > 0)) {
      if (setFlags && !isStatic) collisionWithMovable = true;
      continue;
    }
    if (contact.object != previousObject || component != previousComponent) {
      if (colliders != nullptr) colliders->Add(contact.object);
      if (firstGroup || setFlags) {
        if (!contact.object->IsKindOf(NetworkObjectKind::Person)) collisionOnlyPersons = false;
        if (isStatic && component == 0) collisionStaticMain = true;
      }
      if (setFlags) {
        if (!isStatic) collisionWithMovable = true;
        if (!isStatic || component > 0) collisionBlocking = true;
      }
      previousObject = contact.object;
      previousComponent = component;
      firstGroup = false;
    }
    groups.push_back(ManContact{contact.object, component, contact.under});
  }
  if (groups.empty()) return 0.0f;
  SetObjectContact(true);
  static_cast<void>(notify);
  const float depth = PenetrationOfGroups(groups);
  if (pushOut != nullptr && depth > 0.0f) *pushOut = man_potential_check::BuildPushOut(contacts);
  return depth;
}

float Man::CheckAndRepairPotencialState(ManVisualState& candidate, float turn, float deltaT, float baseline,
                                        bool notify) {
  const ProfilerScope scope("Man_ChkRepPotState", "Man::CheckAndRepairPotencialState");
  static_cast<void>(baseline);
  Vector3 push;
  const float depth = ValidatePotentialState(candidate, false, &push, notify);
  collisionStaticMainRepaired = collisionStaticMain;
  if (!(depth > 0.0f) || push.SquaredSize() == 0.0f) return depth;
  // One push-out per call, bounded by what a step may repair.
  push = LimitPushOut(push, candidate.Speed(), deltaT);
  ManVisualState repaired(candidate);
  repaired.SetPosition(candidate.Position() + push);
  TurnBody(repaired, turn);
  GroundTest(repaired, turn, deltaT, true);
  const float repairedDepth = ValidatePotentialState(repaired, false, nullptr, false);
  if (repairedDepth > depth) return depth;
  candidate.SetTransform(repaired.Transform());
  collisionStaticMainRepaired = collisionStaticMain;
  return repairedDepth;
}
