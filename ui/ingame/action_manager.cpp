#include "ui/ingame/action_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/profiler/profiler.h"
#include "entities/action_classes.h"
#include "entities/entity_ai.h"
#include "entities/entity_type.h"
#include "entities/person.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_world_box.h"
#include "objects/surface_actions.h"
#include "unitai/ai_brain.h"

namespace action_manager {
namespace {

constexpr int32_t kCancelAction = 68;
constexpr int32_t kGear = 69;
constexpr int32_t kSurfaceAction = 98;
// How near the camera the pointed ground must be for its actions.
constexpr float kSurfaceCameraReach = 3.0f;
constexpr float kSurfaceCameraReachExternal = 10.0f;

// Placements: dropped, kept, reach tested without the cone (1 tests it).
constexpr int32_t kPlacementNone = 0;
constexpr int32_t kPlacementKept = 2;
constexpr int32_t kPlacementNoCone = 3;

const ActionManagerWorld gStandIn;
// Borrowed: installing neither copies nor deletes the world, so it must outlive the time it is
// installed.
std::atomic<const ActionManagerWorld*> gWorld{nullptr};

UIAction NewEntry(int32_t type, Object* target) {
  return UIAction(Ref<Action>(new ActionBasic(type, target)));
}

bool HasGear(const std::vector<UIAction>& entries) {
  return std::any_of(entries.begin(), entries.end(), [](const UIAction& entry) {
    return entry.action != nullptr && entry.action->Type() == kGear;
  });
}

// Higher priority first, then the actions' own order.
bool MenuOrder(const UIAction& a, const UIAction& b) {
  if (a.priority != b.priority) return a.priority > b.priority;
  // Entries without an action go last within their priority. Two of them compare as equal, which
  // keeps the strict ordering std::sort requires.
  if (a.action == nullptr || b.action == nullptr) return a.action != nullptr && b.action == nullptr;
  return a.action->Compare(*b.action) < 0;
}

// The first inventory slot of the object's type; -1 for a type without.
int32_t FirstSlotOf(const Object& object) {
  // The kind is tested first because the static_cast below is valid only for an entity.
  if (!object.IsKindOf(NetworkObjectKind::Entity)) return -1;
  const EntityType* const type = static_cast<const Entity&>(object).GetEntityType();
  return type != nullptr && type->GetInventorySlotCount() > 0 ? type->GetInventorySlot(0) : -1;
}

}  // namespace
}  // namespace action_manager

namespace am = action_manager;

const ActionManagerWorld& TheActionManagerWorld() {
  // The acquire pairs with the release half of the exchange in InstallActionManagerWorld, so a
  // reader that sees the pointer also sees the world as it was set up before installation.
  const ActionManagerWorld* const world = am::gWorld.load(std::memory_order_acquire);
  return world != nullptr ? *world : am::gStandIn;
}

const ActionManagerWorld* InstallActionManagerWorld(const ActionManagerWorld* world) {
  return am::gWorld.exchange(world, std::memory_order_acq_rel);
}

WorldCameraType CameraTypeOfChange(WorldCameraType old, WorldCameraType now, float progress) {
  // The finished ends are settled before the gunner rule. Going from kGunner to kExternal gives
  // kGunner at 0.9 but kExternal at 1.0.
  if (progress <= 0.0f) return old;
  if (progress >= 1.0f) return now;
  if (old == WorldCameraType::kGunner || now == WorldCameraType::kGunner)
    return WorldCameraType::kGunner;
  // Exactly 0.5 still gives the old type.
  return progress > 0.5f ? now : old;
}

bool CanUseActions(const AIBrain* unit, WorldCameraType cameraType) {
  if (unit == nullptr) return false;
  const int32_t life = unit->GetLifeState();
  if ((life != 0 && life != 2) || unit->captive != 0) return false;
  const Person* const person = unit->GetPerson();
  // ProcessActions dereferences GetPerson() without a test of its own and relies on this one.
  if (person == nullptr) return false;
  return !(person->IsActionMenuBlocked() && cameraType == WorldCameraType::kGunner);
}

// The acting object is kept by reference and must outlive the frame; the matrix is copied.
ActingFrame::ActingFrame(const Object& acting, const Matrix4& frame)
    : acting_(acting),
      frame_(frame),
      collisionRadius_(acting.CollisionRadius(acting.StoredVisualState())) {
  inverse_.SetInvertScaled(frame);
}

float ActingFrame::Reach(float radius) const {
  // With a collision radius of 0.5, a radius of 2 reaches 2.5, while -2 reaches 2 for an object of
  // any size. Zero counts as a normal radius and reaches the collision radius.
  return radius >= 0.0f ? radius + collisionRadius_ : -radius;
}

bool ActingFrame::InRange(const Vector3& point, float radius, bool cone) const {
  const Vector3 local = inverse_.TransformPoint(point);
  // In the local frame z is ahead and x sideways; height plays no part in the cone. (1, 5, 2)
  // passes, (3, 0, 2) fails, and a point straight behind such as (0, 0, -1) fails because 0 > -1.
  if (cone && std::fabs(local.x) > local.z) return false;
  const float reach = Reach(radius);
  return local.SquaredSize() <= reach * reach;
}

bool ActingFrame::InRangeOrTouching(int32_t type, const Object& target, const Vector3& point,
                                    float radius, bool cone) const {
  if (type == am::kGear && target.IsKindOf(NetworkObjectKind::Transport)) {
    // The box test replaces the point test entirely: point, radius and cone are ignored here.
    return ObjectBoxesMeet(ObjectWorldBox(target), ObjectWorldBox(acting_));
  }
  return InRange(point, radius, cone);
}

bool ActingFrame::ComponentInRange(const std::vector<int32_t>& components, int32_t component,
                                   const Vector3& point, float radius) const {
  const float reach = Reach(radius);
  // Measured in world space from the eyes, unlike InRange, which measures from the frame's origin;
  // no cone applies.
  if ((point - acting_.GetEyePosition(frame_)).SquaredSize() > reach * reach) return false;
  return std::find(components.begin(), components.end(), component) != components.end();
}

// Inverts the frame anew on each call. For many tests against one frame, keep a single ActingFrame
// as AddFilteredTargets does.
bool IsInActionRange(const Object& acting, const Matrix4& frame, const Vector3& point, float radius,
                     bool cone) {
  return ActingFrame(acting, frame).InRange(point, radius, cone);
}

bool IsInActionRangeOrTouching(const Object& acting, const Matrix4& frame, int32_t type,
                               const Object& target, const Vector3& point, float radius,
                               bool cone) {
  return ActingFrame(acting, frame).InRangeOrTouching(type, target, point, radius, cone);
}

bool IsComponentInActionRange(const Object& acting, const Matrix4& frame,
                              const std::vector<int32_t>& components, int32_t component,
                              const Vector3& point, float radius) {
  return ActingFrame(acting, frame).ComponentInRange(components, component, point, radius);
}

void ActionManager::SetActions(const std::vector<UIAction>& mine,
                               const std::vector<UIAction>& target) {
  // In an authoritative world these copies last only until the next CollectActions, which clears
  // both lists.
  myActions_ = mine;
  targetActions_ = target;
}

void ActionManager::ClearActions() {
  // Swapping with a temporary gives the storage back, which clear() would not. The own and target
  // lists stay, so the next gathering can fill the menu again.
  std::vector<UIAction>().swap(menuActions_);
}

void ActionManager::SetCursorTarget(Object* object, Object* hit, int32_t component,
                                    const Vector3& position, const RString& surface) {
  cursorObject_ = ObjectLink(object);
  cursorHitObject_ = ObjectLink(hit);
  cursorComponent_ = component;
  cursorPosition_ = position;
  cursorSurface_ = surface;
}

bool ActionManager::ProcessActions(AIBrain* unit) {
  const ProfilerScope scope("proAc", "ActionManager::ProcessActions");
  const ActionManagerWorld& world = TheActionManagerWorld();
  std::vector<UIAction>& candidates = candidates_;
  candidates.clear();
  const WorldCameraType camera = CameraTypeOfChange(world.OldCameraType(), world.NewCameraType(),
                                                    world.CameraChangeProgress());
  // A unit that may not act, or a null one, leaves the candidates empty; the menu is then emptied,
  // and that counts as a change only if it had entries.
  if (CanUseActions(unit, camera)) {
    Person& person = *unit->GetPerson();
    const ProfilerScope collecting("colAc", "ActionManager::CollectActions");
    // Cancelling is then the sole entry: nothing is collected, and not even the hidden Gear is
    // added.
    if (person.IsBusyWithCancellableActivity()) {
      candidates.push_back(am::NewEntry(am::kCancelAction, &person));
    } else {
      Object* const acting = unit->GetVehicleOrPerson();
      Object& vehicle = acting != nullptr ? *acting : person;
      // Without authority both lists keep what SetActions stored, gathering after gathering, and
      // only the filter's outcome varies.
      if (world.IsAuthoritative()) CollectActions(person, vehicle);
      candidates.insert(candidates.end(), myActions_.begin(), myActions_.end());
      AddFilteredTargets(*unit, vehicle, candidates);
      const ProfilerScope adding("addAc", "ActionManager::AddGear");
      // Tested after filtering, so a Gear entry whose target is out of reach does not count and
      // the hidden one takes its place.
      if (!am::HasGear(candidates)) {
        UIAction gear = am::NewEntry(am::kGear, nullptr);
        gear.show = false;
        gear.showWindow = false;
        candidates.push_back(std::move(gear));
      }
    }
    std::sort(candidates.begin(), candidates.end(), am::MenuOrder);
  }
  // Must run before the swap, since it compares with the menu still held in menuActions_.
  const bool changed = StoreActions(candidates);
  // The candidates become the menu; the previous menu's storage is the
  // next gathering's scratch.
  menuActions_.swap(candidates);
  // Destroys the previous menu's entries now instead of holding their actions until the next
  // gathering.
  candidates.clear();
  return changed;
}

void ActionManager::CollectActions(Person& person, Object& vehicle) {
  // Emptied, their storage kept for the next gathering.
  myActions_.clear();
  targetActions_.clear();
  // Entries of the vehicle, the person and the held item all go to the own list, which
  // ProcessActions takes over without any reach test.
  const ActionCollector mine = [this](const UIAction& entry) { AddMyAction(entry); };
  if (auto* const entity = static_cast<EntityAI*>(CastToEntityAI(&vehicle))) {
    const ProfilerScope scope("vehAc", "ActionManager::VehicleActions");
    entity->GetActions(mine, &person);
  }
  // On foot the vehicle is the person, who was already asked above; asking again would double the
  // entries.
  if (&vehicle != &person) {
    const ProfilerScope scope("perAc", "ActionManager::PersonActions");
    person.GetActions(mine, &person);
  }
  if (EntityAI* const held = person.GetEntityInHands())
    held->CollectTypeUserActions(mine, &person, true);
  Object* const target = cursorObject_.Get();
  if (target == nullptr) {
    CollectSurfaceActions(person, vehicle);
    return;
  }
  // Both were asked for their own actions above, so pointing at them must not offer the same again
  // as a target's.
  if (target == &vehicle || target == &person) return;
  if (auto* const entity = static_cast<EntityAI*>(CastToEntityAI(target))) {
    const ProfilerScope scope("enAc", "ActionManager::TargetActions");
    entity->GetActions([this](const UIAction& entry) { AddTargetAction(entry); }, &person);
  }
}

// What the ground under the cursor offers a person on foot: the pointed
// place near the camera (farther in the external view) and within the
// surface actions' reach of the person.
void ActionManager::CollectSurfaceActions(Person& person, const Object& vehicle) {
  // On foot means that the acting object is the person itself.
  if (cursorSurface_.IsEmpty() || &vehicle != &person) return;
  const ActionManagerWorld& world = TheActionManagerWorld();
  const std::optional<Matrix4> camera = world.SceneCamera();
  if (!camera) return;
  // Either end of a camera change being external is enough, so the wider limit holds for the whole
  // change.
  const bool external = world.OldCameraType() == WorldCameraType::kExternal ||
                        world.NewCameraType() == WorldCameraType::kExternal;
  const float limit = external ? am::kSurfaceCameraReachExternal : am::kSurfaceCameraReach;
  // The limit itself is excluded: at exactly 3 metres in a non-external view, 9 >= 9 returns.
  if ((cursorPosition_ - camera->position).SquaredSize() >= limit * limit) return;
  const Vector3 standing = person.StoredVisualState().Position();
  // Height is ignored here, and a point exactly at the reach is accepted.
  if (HorizontalDistanceSquared(cursorPosition_, standing) >
      kSurfaceActionReach * kSurfaceActionReach)
    return;
  std::vector<ObjectActionOffer> offers;
  GetSurfaceActions(cursorSurface_.CStr(), &person, cursorPosition_, offers);
  for (const ObjectActionOffer& offer : offers) {
    const std::optional<SurfaceActionParams> params = ReadSurfaceAction(offer.offered.action);
    if (!params) continue;
    // The null target leads the entry through the filter's early branch for surface actions, which
    // tests no distance; the reach was settled above.
    UIAction entry(
        Ref<Action>(new ActionSurface(nullptr, cursorSurface_, params->index, cursorPosition_)));
    entry.priority = offer.priority;
    entry.showWindow = offer.offered.showWindow;
    entry.hideOnUse = offer.offered.hideOnUse;
    AddTargetAction(entry);
  }
}

void ActionManager::AddFilteredTargets(AIBrain& unit, Object& acting,
                                       std::vector<UIAction>& candidates) const {
  const ActingFrame frame(acting, acting.StoredVisualState().Transform());
  for (const UIAction& entry : targetActions_) {
    if (PassesTargetFilter(entry, *unit.GetPerson(), frame)) candidates.push_back(entry);
  }
}

bool ActionManager::PassesTargetFilter(const UIAction& entry, Person& person,
                                       const ActingFrame& frame) const {
  const Action* const action = entry.action.Get();
  if (action == nullptr) return false;
  Object* const target = action->Target();
  // Without a target there is no position to test, so just the surface actions pass.
  if (target == nullptr) return action->Type() == am::kSurfaceAction;
  const int32_t placement = action->CheckPlacement(person, frame.Frame());
  if (placement == am::kPlacementNone) return false;
  // This placement skips every test below, including those of the cursor.
  if (placement == am::kPlacementKept) return true;
  const bool cone = placement != am::kPlacementNoCone;
  const ActionComponents at = action->GetComponents();
  Object* const hit = cursorHitObject_.Get();
  // The first kind of place that applies decides: slot, then components, then memory points. A
  // slot action needs the cursor on a separate part: for slot 3, the object hit must differ from
  // the cursor object and its type's first slot must be 3. FirstSlotOf's -1 cannot match here.
  if (at.slot != -1) {
    return hit != nullptr && hit != cursorObject_.Get() && am::FirstSlotOf(*hit) == at.slot &&
           frame.InRange(cursorPosition_, entry.radius, cone);
  }
  // A component action needs the target itself to be hit, not a part of it, because the component
  // index belongs to the object that was hit.
  if (!at.components.empty()) {
    return hit != nullptr && hit == cursorObject_.Get() && hit == target &&
           frame.ComponentInRange(at.components, cursorComponent_, cursorPosition_, entry.radius);
  }
  const Matrix4& targetFrame = target->StoredVisualState().Transform();
  // Without memory points the target's origin stands for its place.
  if (entry.memoryPoints.empty()) {
    return frame.InRangeOrTouching(action->Type(), *target, targetFrame.position, entry.radius,
                                   cone);
  }
  const LODShape* const model = target->GetShape();
  if (model == nullptr || model->memoryLevel < 0) return false;
  // One point in reach is enough. A negative index means the target's origin: {-1, 4} tests the
  // origin first, then animated point 4 carried from model to world space.
  for (const int32_t point : entry.memoryPoints) {
    const Vector3 at =
        point < 0 ? targetFrame.position
                  : targetFrame.TransformPoint(target->AnimatePoint(model->memoryLevel, point));
    if (frame.InRange(at, entry.radius, cone)) return true;
  }
  return false;
}

// Only compares; the swap in ProcessActions does the storing.
bool ActionManager::StoreActions(const std::vector<UIAction>& candidates) {
  // Unequal sizes end the matter here, which also keeps the index into menuActions_ within bounds
  // in the loop.
  bool changed = candidates.size() != menuActions_.size();
  for (size_t i = 0; !changed && i < candidates.size(); ++i) {
    const Action* const stored = menuActions_[i].action.Get();
    const Action* const now = candidates[i].action.Get();
    // Entries are compared place by place, so {A, B} turning into {B, A} is a change, and a new
    // priority shows only if it reorders the menu. An entry without an action on either side
    // counts as changed, even if both lack one.
    changed = stored == nullptr || now == nullptr || stored->Target() != now->Target() ||
              !now->IsEqual(stored);
  }
  return changed;
}
