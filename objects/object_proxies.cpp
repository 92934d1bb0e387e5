// The names the map, the action menu and debug output give an object by
// its model's map type, and the proxies of a model: the objects placed
// where a level holds a proxy, their transforms in the parent's frame, and
// the transform of a child sitting at one of them.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_drawing.h"
#include "objects/object_scene.h"
#include "objects/object_variants.h"
#include "models/shape.h"
#include "models/shape_occluder.h"
#include "network/messages/network_object.h"

namespace {

// The names of one map type. NamesOfMapType sets both pointers or leaves both null, so a caller
// may test just the one it uses. The key still has to go through the string table; the category is
// handed out as it stands.
struct MapTypeNames {
  const char* displayKey;
  const char* category;
};

// By map type: 0 "TREE", 1 "SMALL TREE", 2 "BUSH", 3 "BUILDING", 4 "HOUSE",
// 5 to 7 the forest parts, 8 "CHURCH", 9 "CHAPEL", 10 "CROSS", 11 "ROCK",
// 23 "BUSSTOP"; the other types have no names.
MapTypeNames NamesOfMapType(int32_t mapType) {
  // Several types can share a name or a category: type 9 has its own display key but the category
  // of type 8, and type 23 counts as "obj_building".
  switch (mapType) {
    case 0:
    case 1:
      return {"STR_DN_TREE", "obj_tree"};
    case 2:
      return {"STR_DN_BUSH", "obj_bush"};
    case 3:
      return {"STR_DN_BUILDING", "obj_building"};
    case 4:
      return {"STR_DN_HOUSE", "obj_house"};
    case 5:
    case 6:
    case 7:
      return {"STR_DN_FOREST", "obj_forest"};
    case 8:
      return {"STR_DN_CHURCH", "obj_church"};
    case 9:
      return {"STR_DN_CHAPEL", "obj_church"};
    case 10:
      return {"STR_DN_CROSS", "obj_cross"};
    case 11:
      return {"STR_DN_ROCK", "obj_rock"};
    case 23:
      return {"STR_DN_BUS_STOP", "obj_building"};
    default:
      return {nullptr, nullptr};
  }
}

// Built on the first call, so it can be used however early a name is asked for. Callers return it
// by value.
const RString& SharedEmpty() {
  static const RString empty("");
  return empty;
}

MissingHookNotice gSceneNotice{"The scene's draw list"};
ObjectScene gNoScene;
// Not owned: whoever installs a scene must keep it alive until another, or null, has taken its
// place and no caller still uses the old reference.
std::atomic<ObjectScene*> gScene{nullptr};

}  // namespace

// The answer while no scene is installed: the distance is ignored, and a model without levels
// gives 127, which PrepareProxiesForDrawing skips.
int32_t ObjectScene::LevelForDistance(const LODShape& model, float) const { return model.levelCount > 0 ? 0 : 127; }

void ObjectScene::AddObjectToDraw(const ObjectDrawRequest&) { gSceneNotice.Report(); }

ObjectScene& CurrentObjectScene() {
  // Loaded once, so the null test and the dereference see the same pointer even if another thread
  // installs a scene in between. Acquire pairs with the release in InstallObjectScene, making the
  // scene's earlier setup visible here.
  ObjectScene* const scene = gScene.load(std::memory_order_acquire);
  return scene != nullptr ? *scene : gNoScene;
}

void InstallObjectScene(ObjectScene* scene) { gScene.store(scene, std::memory_order_release); }

RString Object::GetDisplayName() const {
  if (shape_ == nullptr) return SharedEmpty();
  const MapTypeNames names = NamesOfMapType(shape_->mapType);
  if (names.displayKey == nullptr) return SharedEmpty();
  // Looked up by key on every call, from whichever table holds it; a key
  // no table holds is told once per map type, as the map asks every frame.
  const RString text = FindLocalizedText(names.displayKey);
  if (!text.IsNull()) return text;
  // Only types that have names get this far (0 to 11 and 23), so the index stays within the flags.
  // The exchange answers the old value, so of several threads just one reports. Types 0 and 1
  // share a key but not a flag.
  static std::atomic<bool> reported[256];
  if (!reported[shape_->mapType].exchange(true)) LstF("String %s is not registered", names.displayKey);
  return SharedEmpty();
}

RString Object::GetMapCategory() const {
  if (shape_ == nullptr) return SharedEmpty();
  const MapTypeNames names = NamesOfMapType(shape_->mapType);
  return names.category != nullptr ? RString(names.category) : SharedEmpty();
}

// Needs both names: a type with a category still answers false when its display key is in no
// string table. The question therefore costs a table lookup.
bool Object::HasMapCategory() const {
  return shape_ != nullptr && !GetDisplayName().IsEmpty() && !GetMapCategory().IsEmpty();
}

Object* Object::GetProxy(int32_t, int32_t, LODShape*&, Matrix4&, const Matrix4&) const {
  // Asked for every proxy of every frame: the configuration fault is told
  // once per object, the further asks only counted.
  if (proxyRequests_++ == 0) LstF("Proxy not supported when no type exists - %s", DebugName().CStr());
  // The shape and transform arguments are left as the caller set them.
  return nullptr;
}

Matrix4 Object::GetProxyTransform(int32_t, int32_t, const Matrix4& proxyTransform,
                                  const Matrix4& parentTransform) const {
  // Shares its counter with GetProxy, so whichever is asked first on an object makes the only
  // report. Unlike GetProxy it still gives a usable result.
  if (proxyRequests_++ == 0) LstF("Proxy not supported when no type exists - %s", DebugName().CStr());
  return parentTransform * proxyTransform;
}

// Looks for the child by address among the proxies of level 0 and answers its transform in the
// same frame as the parent's own; a child that is no proxy gets the parent's transform. The time
// selects the parent's state only. For a typed object standing unrotated at (100, 0, 50), a proxy
// at (2, 0, 0) is found at (102, 0, 50).
Matrix4 Object::FindProxyTransform(float time, const Object& child) const {
  const ObjectVisualState& state = GetVisualStateAt(time);
  const Matrix4 own = state.Transform();
  for (int32_t i = 0; i < GetProxyCount(0); ++i) {
    LODShape* shape = nullptr;
    Matrix4 transform = kIdentityMatrix4;
    if (GetProxy(0, i, shape, transform, own) == &child) return transform;
  }
  return own;
}

// The same search as FindProxyTransform, with the same fallback to the parent. The two must change
// together, or a point taken into a child's frame and back would not return to its place.
Matrix4 Object::FindProxyInvTransform(float time, const Object& child) const {
  const ObjectVisualState& state = GetVisualStateAt(time);
  const Matrix4 own = state.Transform();
  for (int32_t i = 0; i < GetProxyCount(0); ++i) {
    LODShape* shape = nullptr;
    Matrix4 transform = kIdentityMatrix4;
    if (GetProxy(0, i, shape, transform, own) == &child) {
      Matrix4 inverse;
      inverse.SetInvertRotation(transform);
      return inverse;
    }
  }
  return state.GetInvTransform();
}

// --- the typed object --------------------------------------------------------------------------

int32_t ObjectTyped::GetProxyCount(int32_t level) const {
  const ObjectType* const type = GetType();
  return type != nullptr ? type->GetProxyCount(level) : 0;
}

// The proxy object comes from the type's entry, not from this object, so its place in the world is
// given apart from it in the transform. The outputs are written only when an object is returned,
// and the shape may be null even then.
Object* ObjectTyped::GetProxy(int32_t level, int32_t index, LODShape*& shape, Matrix4& transform,
                              const Matrix4& parentTransform) const {
  const ObjectType* const type = GetType();
  ObjectTypeProxy entry;
  if (type == nullptr || !type->GetProxyEntry(level, index, entry) || entry.object == nullptr) return nullptr;
  shape = entry.object->GetShape();
  transform = GetProxyTransform(level, index, entry.object->GetVisualState().Transform(), parentTransform);
  return entry.object;
}

Matrix4 ObjectTyped::GetProxyTransform(int32_t, int32_t, const Matrix4& proxyTransform,
                                       const Matrix4& parentTransform) const {
  // The proxy's transform applies first, then the parent's; swapping the factors would turn the
  // parent's position about the proxy.
  return parentTransform * proxyTransform;
}

bool ObjectTyped::HasProxiesInLevel(int32_t level) const {
  const ObjectType* const type = GetType();
  return type != nullptr && type->GetProxyCount(level) > 0;
}

bool ObjectTyped::PreloadProxies(int32_t level, float, bool) const {
  const ObjectType* const type = GetType();
  // Without a type there is nothing to wait for, so the answer is true.
  return type == nullptr || type->PreloadProxies(level, GetVisualState().Scale());
}

int32_t ObjectTyped::CountProxyPrimitives(int32_t level, float squaredDistance, int32_t depth) const {
  const ObjectType* const type = GetType();
  // The depth limit ends the count when proxies hold further proxies, even if they lead back to
  // themselves.
  if (type == nullptr || depth >= kMaxProxyNesting) return 0;
  const float distance = squaredDistance > 0.0f ? std::sqrt(squaredDistance) : 0.0f;
  int32_t count = 0;
  const int32_t proxies = type->GetProxyCount(level);
  for (int32_t i = 0; i < proxies; ++i) {
    ObjectTypeProxy entry;
    if (!type->GetProxyEntry(level, i, entry) || entry.object == nullptr) continue;
    const LODShape* const proxyModel = entry.object->GetShape();
    if (proxyModel == nullptr) continue;
    // The parent's distance serves for each proxy here, whereas drawing measures to the proxy
    // itself.
    const int32_t proxyLevel = CurrentObjectScene().LevelForDistance(*proxyModel, distance);
    if (proxyLevel == kNoDrawLevel) continue;
    count += entry.object->CountNestedDrawPrimitives(proxyLevel, depth + 1);
  }
  return count;
}

// --- drawing the proxies -----------------------------------------------------------------------

namespace {

// The level of the proxy's model for a parent level of that resolution:
// special levels take the proxy's level of the same resolution (within
// 1 %), the 1000 to 1200 range the proxy's first level of that range;
// visual levels the scene's level for the proxy's distance.
int32_t ProxyLevel(const LODShape& proxyModel, float parentResolution, float distance) {
  if (parentResolution > 900.0f) {
    for (int32_t i = 0; i < proxyModel.levelCount; ++i) {
      // The first level within the tolerance wins: a parent resolution of 1000 accepts 990 to
      // 1010.
      if (std::fabs(proxyModel.resolutions[i] - parentResolution) <= 0.01f * parentResolution) return i;
    }
    // Reached only when no level is close enough. A parent at 1100 tolerates a difference of 11,
    // so a proxy level at 1000 fails above and is taken here.
    if (parentResolution >= 1000.0f && parentResolution <= 1200.001f) {
      for (int32_t i = 0; i < proxyModel.levelCount; ++i) {
        if (proxyModel.resolutions[i] >= 1000.0f && proxyModel.resolutions[i] <= 1200.001f) return i;
      }
    }
    return 127;
  }
  return CurrentObjectScene().LevelForDistance(proxyModel, distance);
}

// The world-axis box of a model-space box under the transform.
ObjectBox TransformedBox(const Vector3& low, const Vector3& high, const Matrix4& transform) {
  constexpr float kHuge = 3.4028235e38f;
  // Starts inside out, so the first corner replaces both limits.
  ObjectBox box{Vector3{kHuge, kHuge, kHuge}, Vector3{-kHuge, -kHuge, -kHuge}};
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of the corner number pick the sides: corner 5 takes high x, low y and high z. All
    // eight are needed, as a rotation can make any of them the outermost.
    const Vector3 point{(corner & 1) != 0 ? high.x : low.x, (corner & 2) != 0 ? high.y : low.y,
                        (corner & 4) != 0 ? high.z : low.z};
    const Vector3 p = transform.TransformPoint(point);
    box[0] = Vector3{std::min(box[0].x, p.x), std::min(box[0].y, p.y), std::min(box[0].z, p.z)};
    box[1] = Vector3{std::max(box[1].x, p.x), std::max(box[1].y, p.y), std::max(box[1].z, p.z)};
  }
  return box;
}

bool Inside(const ObjectBox& inner, const ObjectBox& outer) {
  return inner[0].x >= outer[0].x && inner[0].y >= outer[0].y && inner[0].z >= outer[0].z &&
         inner[1].x <= outer[1].x && inner[1].y <= outer[1].y && inner[1].z <= outer[1].z;
}

}  // namespace

// Passes each proxy of the level through tests for a model, a visible section, worth, a level and
// occlusion, and queues those left with the scene. Distances are lengths of transform positions,
// so the transform must be relative to the viewpoint.
void ObjectTyped::PrepareProxiesForDrawing(const Object* parent, int32_t pass, const Shape* instance,
                                           const Matrix4& transform, int32_t level, int32_t flags,
                                           const ObjectDrawParameters& parameters) const {
  const LODShape* const model = GetShape();
  const ObjectType* const type = GetType();
  // The range check also guards the use of the level as an index into the model's resolutions
  // below.
  if (model == nullptr || type == nullptr || level < 0 || level >= model->levelCount) return;
  const Shape* const shape = instance != nullptr ? instance : model->LevelShape(level);
  const float distance = transform.position.Size();
  const bool occlusion = parameters.level != 127 && !model->occluders.Empty() && parameters.distance < 20000.0f;
  const bool proxyOrder = type->UsesProxyOrder();
  const int32_t count = type->GetProxyCount(level);
  for (int32_t i = 0; i < count; ++i) {
    ObjectTypeProxy entry;
    if (!type->GetProxyEntry(level, i, entry)) continue;
    const LODShape* const proxyModel = entry.object != nullptr ? entry.object->GetShape() : nullptr;
    if (proxyModel == nullptr) {
      // With proxy order, the first entry lacking a model or not worth drawing ends the whole
      // loop, so later entries are never looked at. Hidden, occluded or levelless proxies are
      // merely skipped.
      if (proxyOrder) break;
      continue;
    }
    // An entry whose section is negative or beyond the shape's sections counts as visible.
    if (shape != nullptr && entry.section >= 0 && entry.section < shape->Sections().Size() &&
        (shape->Sections()[entry.section].special & face_flags::kHidden) != 0) {
      continue;
    }
    float importance = proxyModel->drawImportance;
    // Secondary entries are dropped outright while occlusion is on; otherwise an importance of 2
    // becomes 0.02. As failing the next test ends the loop, a secondary entry can cut off whatever
    // follows it.
    if (proxyOrder && entry.secondary) {
      if (occlusion) continue;
      importance *= 0.01f;
    }
    if (!CurrentObjectScene().IsWorthDrawing(distance * proxyModel->boundingSphere, importance,
                                             parameters.lodFactor)) {
      if (proxyOrder) break;
      continue;
    }
    const Matrix4 proxyTransform =
        GetProxyTransform(level, i, entry.object->GetVisualState().Transform(), transform);
    const int32_t proxyLevel = ProxyLevel(*proxyModel, model->resolutions[level], proxyTransform.position.Size());
    if (proxyLevel == 127) continue;
    if (occlusion) {
      const ObjectBox bounds = TransformedBox(proxyModel->minMax[0], proxyModel->minMax[1], proxyTransform);
      bool hidden = false;
      for (const Ref<ShapeOccluder>& occluder : model->occluders) {
        if (occluder == nullptr || occluder->Type() != 1) continue;
        // One occluder must hold the whole box; two that cover it only together do not hide it.
        // With an occluder from 0 to 3 on each axis, a proxy from 1 to 2 is hidden and one from 2
        // to 4 is drawn.
        if (Inside(bounds, TransformedBox(occluder->min, occluder->max, transform))) {
          hidden = true;
          break;
        }
      }
      if (hidden) continue;
    }
    ObjectDrawRequest request;
    request.object = entry.object;
    request.level = proxyLevel;
    request.parent = parent != nullptr ? parent : this;
    request.pass = pass;
    request.flags = flags;
    request.lodFactor = parameters.lodFactor;
    request.transform = proxyTransform;
    CurrentObjectScene().AddObjectToDraw(request);
  }
}
