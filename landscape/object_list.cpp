/*
 * Holds the objects filed in one land cell, along with what is derived from them: copied
 * positions, an index of negative ids, counts of non-static and roadway objects, bounds, and runs
 * of equal models. The positions run parallel to the objects, so an insertion, removal or sort
 * must change both. An add sends contact events before filing the object; a bulk add leaves the
 * bounds to a later recomputation. Removing a static object rebuilds the bounds, which also sorts
 * the list and regroups the runs. The use count tells whether a list may be dropped.
 */
#include "landscape/object_list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "landscape/landscape.h"
#include "landscape/object_list_cache.h"
#include "models/lod_shape.h"
#include "objects/object_visual_state.h"
#include "src/base_world/entity_flags.h"

namespace {

// Empty bounds have their low corner above their high one, so the first point added replaces both,
// and readers can tell an empty box by min > max.
constexpr float kEmptyLow = std::numeric_limits<float>::max();
constexpr float kEmptyHigh = -std::numeric_limits<float>::max();
// The two sides of a contact: a trigger, and what touches triggers; the
// trigger asks for the touch by its event bit.
constexpr uint32_t kContactListener = zrn::EntityFlags::kTrigger;
constexpr uint32_t kContactMover = zrn::EntityFlags::kTouchTriggers;
constexpr uint32_t kContactEventBit = zrn::EntityEvents::kTouch;
constexpr uint32_t kContactEvent = zrn::EntityEvents::kTouch;

// The model's bounding sphere at the object's scale: a sphere of 3 at scale 2 gives 6. An object
// with no shape counts as a point.
float ScaledRadius(const Object& object) {
  const LODShape* const shape = object.GetShape();
  return shape == nullptr ? 0.0f : object.GetVisualState().Scale() * shape->boundingSphere;
}

// The copy of the position lets a search measure a fixed object without reading the object itself.
ObjectListFull::Place PlaceOf(const Object& object) {
  return {object.GetVisualState().Position(), IsStaticInCell(object)};
}

// Boxes that just touch count as overlapping: a maximum of 5 against a minimum of 5 passes.
bool BoxesOverlap(const zrn::Bounds& a, const zrn::Bounds& b) {
  for (int axis = 0; axis < 3; ++axis) {
    if (a.maxs[axis] < b.mins[axis] || b.maxs[axis] < a.mins[axis]) return false;
  }
  return true;
}

}  // namespace

// These are the kinds that go when a cell's world objects are unloaded.
bool IsWorldFileKind(const Object& object) {
  const ObjectKind kind = object.GetObjectKind();
  return kind == ObjectKind::Primary || kind == ObjectKind::Road || kind == ObjectKind::Decal;
}

// The roadway count asks this at both add and removal, so shape and scale must not change the
// answer while the object is filed.
bool IsRoadwayObject(const Object& object) {
  const LODShape* const shape = object.GetShape();
  return shape != nullptr && shape->roadwayLevel >= 0 && ScaledRadius(object) > 0.2f;
}

// Updates the copied position but not the bounds, which the caller recomputes for a static object.
// It does nothing if the object is not in this list.
void ObjectListFull::RefreshPlace(const Object& object) {
  const int index = Find(object);
  if (index >= 0) places_[static_cast<size_t>(index)] = PlaceOf(object);
}

ObjectListFull::ObjectListFull(const Vector3& centre, float landGrid)
    : centre_(centre), landGrid_(landGrid), radius_(landGrid) {
  ResetBounds();
}

ObjectListFull::~ObjectListFull() { Clear(); }

int ObjectListFull::Find(const Object& object) const {
  for (size_t index = 0; index < objects_.size(); ++index) {
    if (objects_[index].Get() == &object) return static_cast<int>(index);
  }
  return -1;
}

// The index holds plain pointers. They stay valid because the list owns a reference to each object
// and drops the entry when the object leaves.
Object* ObjectListFull::FindById(int64_t id) const {
  const auto found = byId_.find(id);
  return found == byId_.end() ? nullptr : found->second;
}

void ObjectListFull::ResetBounds() {
  bboxMin_ = Vector3(kEmptyLow, kEmptyLow, kEmptyLow);
  bboxMax_ = Vector3(kEmptyHigh, kEmptyHigh, kEmptyHigh);
}

// Returns whether the object is a roadway, which tells the landscape to refresh its clutter.
bool ObjectListFull::Add(Object& object, double gameTime, bool bulk) {
  SendContactEvents(object, gameTime);
  objects_.emplace_back(&object);
  places_.push_back(PlaceOf(object));
  // A second object with the same id takes over the entry; the removal code allows for this by
  // comparing addresses.
  if (object.GetObjectIdValue() < 0) byId_[object.GetObjectIdValue()] = &object;
  if (!IsStaticInCell(object)) {
    ++nNonStatic_;
  } else if (!bulk) {
    AddStaticBounds(object);
  }
  if (!IsRoadwayObject(object)) return false;
  ++nRoadways_;
  return true;
}

void ObjectListFull::AddStaticBounds(const Object& object) {
  // The object is already in the list here, so a size of 1 means it is alone. Whatever bounds and
  // radius earlier objects left are then thrown away.
  if (objects_.size() == 1) {
    ResetBounds();
    radius_ = landGrid_;
  }
  ExtendBounds(object);
}

void ObjectListFull::ExtendBounds(const Object& object) {
  const LODShape* const shape = object.GetShape();
  if (shape == nullptr || !object.HasShape()) return;
  const ObjectVisualState& state = object.GetVisualState();
  const Vector3& position = state.Position();
  const float r = ScaledRadius(object);
  // The radius must reach the far side of the object's sphere: 30 from the centre with a sphere of
  // 5 needs 35.
  radius_ = std::max(radius_, (position - centre_).Size() + r);
  maxFeatureSize_ = std::max(maxFeatureSize_, object.GetFeatureSize());
  // An object whose sphere already fits the box needs no corners transformed. With empty bounds
  // this test fails, so the first object always goes on to the corners.
  if (position.x - r >= bboxMin_.x && position.y - r >= bboxMin_.y && position.z - r >= bboxMin_.z &&
      position.x + r <= bboxMax_.x && position.y + r <= bboxMax_.y && position.z + r <= bboxMax_.z) {
    return;
  }
  const Matrix4& transform = state.Transform();
  // The bits of the corner number choose low or high for x, y and z: corner 5 is binary 101, so
  // high x, low y, high z. All eight are needed because a turned box can have its extremes at any
  // of them.
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 local((corner & 1) != 0 ? shape->minMax[1].x : shape->minMax[0].x,
                        (corner & 2) != 0 ? shape->minMax[1].y : shape->minMax[0].y,
                        (corner & 4) != 0 ? shape->minMax[1].z : shape->minMax[0].z);
    const Vector3 world = transform.TransformPoint(local);
    bboxMin_ = Vector3(std::min(bboxMin_.x, world.x), std::min(bboxMin_.y, world.y), std::min(bboxMin_.z, world.z));
    bboxMax_ = Vector3(std::max(bboxMax_.x, world.x), std::max(bboxMax_.y, world.y), std::max(bboxMax_.z, world.z));
  }
}

void ObjectListFull::Remove(size_t index) {
  // A reference of its own, since the erase below may drop the list's last one and the object is
  // still read after it.
  const Ref<Object> object = objects_[index];
  const bool roadway = IsRoadwayObject(*object);
  objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(index));
  places_.erase(places_.begin() + static_cast<std::ptrdiff_t>(index));
  const auto byId = byId_.find(object->GetObjectIdValue());
  if (byId != byId_.end() && byId->second == object.Get()) byId_.erase(byId);
  if (IsStaticInCell(*object)) {
    // This sorts the list, so indexes obtained before a removal must not be used after it.
    RecomputeBounds();
  } else {
    --nNonStatic_;
  }
  if (roadway) --nRoadways_;
}

// Rebuilds everything from the static objects, starting the radius at 0 rather than at the cell
// size. It reorders the objects, so it must not be called while someone walks them.
void ObjectListFull::RecomputeBounds() {
  radius_ = 0.0f;
  maxFeatureSize_ = 0.0f;
  ResetBounds();
  for (const Ref<Object>& object : objects_) {
    if (IsStaticInCell(*object)) ExtendBounds(*object);
  }
  SortAndGroup();
}

void ObjectListFull::SortAndGroup() {
  // Static ids come first, then larger feature sizes, then the shape's address, which brings equal
  // models of one size together. The sort is stable, so objects that compare equal keep their
  // order.
  std::stable_sort(objects_.begin(), objects_.end(), [](const Ref<Object>& a, const Ref<Object>& b) {
    const bool aStatic = a->GetObjectIdValue() < 0;
    const bool bStatic = b->GetObjectIdValue() < 0;
    if (aStatic != bStatic) return aStatic;
    const LODShape* const aShape = a->GetShape();
    const LODShape* const bShape = b->GetShape();
    if (aShape == bShape) return false;
    const float aSize = a->GetFeatureSize();
    const float bSize = b->GetFeatureSize();
    if (aSize != bSize) return aSize > bSize;
    return std::less<const LODShape*>()(aShape, bShape);
  });
  // The sort moved the objects alone, so each place is written anew to match its index again.
  for (size_t index = 0; index < objects_.size(); ++index) places_[index] = PlaceOf(*objects_[index]);
  modelRuns_.clear();
  const LODShape* previous = nullptr;
  for (size_t index = 0; index < objects_.size(); ++index) {
    const Object& object = *objects_[index];
    // Runs cover the leading objects with a static id and a shape, and end at the first one
    // lacking either.
    if (object.GetObjectIdValue() >= 0 || object.GetShape() == nullptr) break;
    const float size = object.GetFeatureSize();
    if (!modelRuns_.empty() && object.GetShape() == previous) {
      ModelRun& run = modelRuns_.back();
      // A run stores its exclusive end and begins where the previous one ended. Shapes A, A, B
      // give ends 2 and 3. Its feature size is the largest among its objects.
      run.end = static_cast<int32_t>(index + 1);
      run.featureSize = std::max(run.featureSize, size);
    } else {
      modelRuns_.push_back({static_cast<int32_t>(index + 1), size});
    }
    previous = object.GetShape();
  }
  modelRuns_.shrink_to_fit();
}

void ObjectListFull::SendContactEvents(Object& object, double gameTime) const {
  if (IsStaticInCell(object)) return;
  const uint32_t flags = object.Flags();
  if ((flags & (kContactListener | kContactMover)) == 0) return;
  const zrn::Bounds box = object.GetWorldBounds();
  // Starts at the last nNonStatic_ entries: with 10 objects and 3 non-static ones, at index 7. The
  // two limits keep the subtraction from wrapping below zero.
  const size_t first = objects_.size() - std::min(objects_.size(), static_cast<size_t>(std::max<int>(nNonStatic_, 0)));
  for (size_t index = first; index < objects_.size(); ++index) {
    Object& other = *objects_[index];
    // The object itself is met here when it moves within its cell; on an add it is not in the list
    // yet.
    if (&other == &object) continue;
    const uint32_t otherFlags = other.Flags();
    const bool pairs = ((flags & kContactMover) != 0 && (otherFlags & kContactListener) != 0) ||
                       ((flags & kContactListener) != 0 && (otherFlags & kContactMover) != 0);
    if (!pairs || !BoxesOverlap(box, other.GetWorldBounds())) continue;
    // One event is sent per pair. If both objects could listen to each other, the one already in
    // the cell is the listener.
    Object& listener = (otherFlags & kContactListener) != 0 && (flags & kContactMover) != 0 ? other : object;
    Object& sender = &listener == &other ? object : other;
    if ((listener.EventMask() & kContactEventBit) == 0) continue;
    // The event time loses its fraction: 12.9 is sent as 12.
    listener.SendEvent(&sender, kContactEvent, static_cast<int64_t>(gameTime));
  }
}

// Returns the cell named by the last removed static id, or (-1, -1) if there was none.
std::pair<int, int> ObjectListFull::RemoveWorldObjects() {
  // The raised count keeps the list from being dropped as unused while it is being emptied.
  ++useCount_;
  std::pair<int, int> lastCell(-1, -1);
  // One pass and one recomputation of the bounds: removing the objects one
  // by one recomputed them (and sorted the cell) for every static object.
  std::vector<Ref<Object>> kept;
  std::vector<Place> keptPlaces;
  kept.reserve(objects_.size());
  keptPlaces.reserve(objects_.size());
  bool staticRemoved = false;
  for (size_t index = 0; index < objects_.size(); ++index) {
    const Object& object = *objects_[index];
    if (!IsWorldFileKind(object)) {
      kept.push_back(objects_[index]);
      keptPlaces.push_back(places_[index]);
      continue;
    }
    if (object.GetObjectIdValue() < 0) lastCell = CellOfStaticId(object.GetObjectIdValue());
    const auto byId = byId_.find(object.GetObjectIdValue());
    if (byId != byId_.end() && byId->second == &object) byId_.erase(byId);
    if (IsStaticInCell(object)) {
      staticRemoved = true;
    } else {
      --nNonStatic_;
    }
    if (IsRoadwayObject(object)) --nRoadways_;
  }
  // The removed objects go once the list is consistent again.
  kept.swap(objects_);
  keptPlaces.swap(places_);
  // Non-static objects do not add to the bounds, so removing just those leaves them valid.
  if (staticRemoved) RecomputeBounds();
  --useCount_;
  fileObjectsLoaded_ = false;
  fileObjectsMemory_ = 0;
  return lastCell;
}

// Empties the containers and counts but leaves bounds and radius as they are; the next single
// static add resets them.
void ObjectListFull::Clear() {
  objects_.clear();
  places_.clear();
  byId_.clear();
  modelRuns_.clear();
  nNonStatic_ = 0;
  nRoadways_ = 0;
}

void ObjectListHolder::Release() {
  // While the list is in use this does nothing and the holder keeps it, so a release may have to
  // be asked for again.
  if (list_ != nullptr && list_->UseCount() <= 0) list_.reset();
}

size_t ObjectListMemorySize(const ObjectListFull& list) {
  // Uses the capacity rather than the size, because reserved slots take memory even when empty.
  return sizeof(ObjectListFull) + list.Objects().capacity() * sizeof(Ref<Object>) + list.FileObjectsMemory();
}

void ObjectListCache::OnLeave(ObjectListFull& list, int x, int z, bool unloaded) {
  // The cache makes no decision of its own here; the owner handles the list that leaves.
  owner_.CachedObjectListLeft(list, x, z, unloaded);
}

void MapObjectListCache::OnLeave(MapObjectList&, int x, int z, bool unloaded) {
  owner_.CachedMapObjectListLeft(x, z, unloaded);
}
