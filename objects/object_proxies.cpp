// The names the map, the action menu and debug output give an object by
// its model's map type, and the proxies of a model: the objects placed
// where a level holds a proxy, their transforms in the parent's frame, and
// the transform of a child sitting at one of them.

#include <atomic>

#include "banks/stringtable/stringtable_set.h"
#include "core/diagnostics.h"
#include "models/lod_shape.h"
#include "objects/object.h"
#include "objects/object_variants.h"

namespace {

struct MapTypeNames {
  const char* displayKey;
  const char* category;
};

// By map type: 0 "TREE", 1 "SMALL TREE", 2 "BUSH", 3 "BUILDING", 4 "HOUSE",
// 5 to 7 the forest parts, 8 "CHURCH", 9 "CHAPEL", 10 "CROSS", 11 "ROCK",
// 23 "BUSSTOP"; the other types have no names.
MapTypeNames NamesOfMapType(int32_t mapType) {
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

const RString& SharedEmpty() {
  static const RString empty("");
  return empty;
}

}  // namespace

RString Object::GetDisplayName() const {
  if (shape_ == nullptr) return SharedEmpty();
  const MapTypeNames names = NamesOfMapType(shape_->mapType);
  if (names.displayKey == nullptr) return SharedEmpty();
  // Looked up by key on every call, from whichever table holds it; a key
  // no table holds is told once per map type, as the map asks every frame.
  const RString text = FindLocalizedText(names.displayKey);
  if (!text.IsNull()) return text;
  static std::atomic<bool> reported[256];
  if (!reported[shape_->mapType].exchange(true)) LstF("String %s is not registered", names.displayKey);
  return SharedEmpty();
}

RString Object::GetMapCategory() const {
  if (shape_ == nullptr) return SharedEmpty();
  const MapTypeNames names = NamesOfMapType(shape_->mapType);
  return names.category != nullptr ? RString(names.category) : SharedEmpty();
}

bool Object::HasMapCategory() const {
  return shape_ != nullptr && !GetDisplayName().IsEmpty() && !GetMapCategory().IsEmpty();
}

Object* Object::GetProxy(int32_t, int32_t, LODShape*&, Matrix4&, const Matrix4&) const {
  // Asked for every proxy of every frame: the configuration fault is told
  // once per object, the further asks only counted.
  if (proxyRequests_++ == 0) LstF("Proxy not supported when no type exists - %s", DebugName().CStr());
  return nullptr;
}

Matrix4 Object::GetProxyTransform(int32_t, int32_t, const Matrix4& proxyTransform,
                                  const Matrix4& parentTransform) const {
  if (proxyRequests_++ == 0) LstF("Proxy not supported when no type exists - %s", DebugName().CStr());
  return parentTransform * proxyTransform;
}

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
  return parentTransform * proxyTransform;
}

bool ObjectTyped::HasProxiesInLevel(int32_t level) const {
  const ObjectType* const type = GetType();
  return type != nullptr && type->GetProxyCount(level) > 0;
}

bool ObjectTyped::PreloadProxies(int32_t level, float, bool) const {
  const ObjectType* const type = GetType();
  return type == nullptr || type->PreloadProxies(level, GetVisualState().Scale());
}
