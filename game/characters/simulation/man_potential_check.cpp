#include <algorithm>
#include <span>

#include "core/containers/array_allocators.h"
#include "core/containers/auto_array.h"
#include "core/profiler/profiler.h"
#include "core/strings/c_string.h"
#include "entities/entity_world.h"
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

constexpr float kMinProjectedNormal = 0.1f;
constexpr int kLocalContacts = 32;
constexpr int32_t kMaxSearchedGroups = 6;
// Planes a push-out search may visit in one check; past it the plain
// build below answers.
constexpr int32_t kPushOutSearchBudget = 4096;

// Contact by contact, each group's shallowest non-zero plane lengthens the
// push-out along its normal; a normal that cannot add to the push-out
// makes it impossible (zero).
Vector3 BuildPushOut(std::span<const PushOutPlane> planes, std::span<const int32_t> groupStarts) {
  Vector3 push;
  for (size_t group = 0; group + 1 < groupStarts.size(); ++group) {
    const PushOutPlane* shallowest = nullptr;
    for (int32_t at = groupStarts[group]; at < groupStarts[group + 1]; ++at) {
      const PushOutPlane& plane = planes[static_cast<size_t>(at)];
      if (plane.distance > 0.0f && (shallowest == nullptr || plane.distance < shallowest->distance)) {
        shallowest = &plane;
      }
    }
    if (shallowest == nullptr) continue;
    const float along = push.Dot(shallowest->normal);
    const float rest = shallowest->distance - along;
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
  return push;
}

// On the ground a push-out stays in the ground's plane: each normal loses
// its part along the ground normal and its depth grows to match; false
// when a group has no usable normal left.
bool ProjectOntoGround(std::span<PushOutPlane> planes, std::span<const int32_t> groupStarts,
                       const Vector3& groundNormal) {
  for (size_t group = 0; group + 1 < groupStarts.size(); ++group) {
    bool usable = false;
    for (int32_t at = groupStarts[group]; at < groupStarts[group + 1]; ++at) {
      PushOutPlane& plane = planes[static_cast<size_t>(at)];
      const Vector3 flat = plane.normal - groundNormal * groundNormal.Dot(plane.normal);
      const float size = flat.Size();
      if (size > kMinProjectedNormal) {
        plane.normal = flat * (1.0f / size);
        plane.distance /= size;
        usable = true;
      } else {
        plane.normal = Vector3();
        plane.distance = 0.0f;
      }
    }
    if (!usable) return false;
  }
  return true;
}

Vector3 PushOutOf(std::span<PushOutPlane> planes, std::span<const int32_t> groupStarts, bool onGround,
                  const Vector3& groundNormal) {
  if (onGround && !ProjectOntoGround(planes, groupStarts, groundNormal)) return Vector3();
  Vector3 push;
  if (static_cast<int32_t>(groupStarts.size()) - 1 <= kMaxSearchedGroups) {
    push = FindShortestPushOut(planes, groupStarts, kPushOutSearchBudget);
  }
  if (push.SquaredSize() == 0.0f) push = BuildPushOut(planes, groupStarts);
  if (push.SquaredSize() > 0.0f) push += push.Normalized() * kPushOutMargin;
  return push;
}

constexpr float kStepProbeAbove = 1.0f;
constexpr float kStepProbeBelow = 0.3f;
constexpr float kLowestStep = -0.3f;
constexpr float kHighestStepOffGround = 0.5f;

// How far the object's surface lies above the point, straight up; false
// when no surface is met between 1 m above and 0.3 m below it (inside a
// wall, or over a drop).
bool SurfaceAbove(const Object& object, const Vector3& point, float& height) {
  CollisionBuffer hits;
  const Vector3 start = point + Vector3(0.0f, kStepProbeAbove, 0.0f);
  const Vector3 end = point - Vector3(0.0f, kStepProbeBelow, 0.0f);
  constexpr uint32_t kNearestHit = 2;
  object.IntersectLine(object.GetVisualState(), hits, start, end, 0.0f, IntersectionLevel::Geom, kNearestHit,
                       nullptr);
  for (const CollisionResult& hit : hits) {
    if (!hit.entered) continue;
    height = hit.position.y - point.y;
    return true;
  }
  return false;
}

// Whether the character can step onto what it touches there: the surface
// above the point is neither far below nor, on the ground, more than half
// of the ground normal's height above the ground plane (off the ground,
// less than 0.5 m up).
bool SteppableAt(const Object& object, const Vector3& point, bool onGround, const Vector3& groundNormal,
                 const Vector3& groundPoint) {
  float height = 0.0f;
  if (!SurfaceAbove(object, point, height) || !(height > kLowestStep)) return false;
  if (!onGround) return height < kHighestStepOffGround;
  const Vector3 raised = point + Vector3(0.0f, height, 0.0f);
  return (raised - groundPoint).Dot(groundNormal) < 0.5f * groundNormal.y;
}

bool IsVegetation(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr) return false;
  const char* const name = shape->className.CStr();
  return StrICmp(name, "bushhard") == 0 || StrICmp(name, "bushsoft") == 0 || StrICmp(name, "treesoft") == 0;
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

  bool vegetation = false;
  for (const CollisionResult& contact : contacts) {
    if (contact.object == nullptr) continue;
    vegetation = man_potential_check::IsVegetation(*contact.object);
    if (vegetation) break;
  }
  const Vector3 groundNormal = Vector3(-groundGradientX, 1.0f, -groundGradientZ).Normalized();
  const bool onGround = IsOnLand();

  // Room for a crowded check on the stack: a step allocates nothing.
  AutoArray<ManContact, MemAllocLocal<ManContact, man_potential_check::kLocalContacts>> groups;
  AutoArray<PushOutPlane, MemAllocLocal<PushOutPlane, man_potential_check::kLocalContacts>> planes;
  AutoArray<int32_t, MemAllocLocal<int32_t, man_potential_check::kLocalContacts>> groupStarts;
  bool firstGroup = true;
  Object* firstTouched = nullptr;
  int32_t at = 0;
  while (at < contacts.Size()) {
    const CollisionResult& head = contacts[at];
    const int32_t component = man_potential_check::ObjectComponentOf(head);
    int32_t end = at + 1;
    while (end < contacts.Size() && contacts[end].object == head.object &&
           man_potential_check::ObjectComponentOf(contacts[end]) == component) {
      ++end;
    }
    const int32_t begin = at;
    at = end;
    if (head.object == nullptr) continue;
    const Object& object = *head.object;
    const bool isStatic = object.IsStaticMapObject();
    // Told to look past movables, the character meets only the main
    // component of static objects; and what it can step onto it does not
    // meet at all (except while falling).
    bool ignored = ignoreNonStatic && (!isStatic || component > 0);
    if (!ignored && !fallingFree && object.GetShape() != nullptr && object.GetShape()->geometryLevel >= 0) {
      ignored = true;
      for (int32_t i = begin; i < end && ignored; ++i) {
        ignored = man_potential_check::SteppableAt(object, contacts[i].position, onGround, groundNormal, contactPoint);
      }
    }
    if (ignored) {
      if (setFlags && !isStatic) collisionWithMovable = true;
      continue;
    }
    if (colliders != nullptr) colliders->Add(head.object);
    if (firstTouched == nullptr) firstTouched = head.object;
    if (pushOut != nullptr) groupStarts.Add(planes.Size());
    if (firstGroup || setFlags) {
      if (!object.IsKindOf(NetworkObjectKind::Person)) collisionOnlyPersons = false;
      if (isStatic && component == 0) collisionStaticMain = true;
    }
    if (setFlags) {
      if (!isStatic) collisionWithMovable = true;
      if (!isStatic || component > 0) collisionBlocking = true;
    }
    firstGroup = false;
    for (int32_t i = begin; i < end; ++i) {
      groups.Add(ManContact{head.object, component, contacts[i].under});
      // A contact's normal points out of the character into the object:
      // the character is pushed the other way.
      if (pushOut != nullptr) planes.Add(PushOutPlane{-contacts[i].normal, contacts[i].under});
    }
  }
  if (vegetation) vegetationContactTime = CurrentEntityWorld().GetGameTime();
  if (groups.Size() == 0) {
    if (notify) OnTouchEnd();
    return 0.0f;
  }
  SetObjectContact(true);
  if (notify) OnTouch(firstTouched);
  const float depth = PenetrationOfGroups(std::span<const ManContact>(groups.Data(), static_cast<size_t>(groups.Size())));
  if (pushOut != nullptr && depth > 0.0f) {
    groupStarts.Add(planes.Size());
    *pushOut = man_potential_check::PushOutOf(std::span<PushOutPlane>(planes.Data(), static_cast<size_t>(planes.Size())),
                                              std::span<const int32_t>(groupStarts.Data(), static_cast<size_t>(groupStarts.Size())),
                                              onGround, groundNormal);
  }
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
