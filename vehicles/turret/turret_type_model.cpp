// A turret type's binding to its vehicle's model: the body and gun
// animations, the gun and missile axes, the gun's memory points, the
// gunner's get-in points, optics points, bones, door and precise get-in,
// and the gunner's proxy in every level; nested turret types bind after
// their parent.

#include <cmath>
#include <limits>
#include <string>

#include "config/param_array.h"
#include "config/param_entry.h"
#include "core/diagnostics.h"
#include "core/strings/c_string.h"
#include "entities/proxy_types.h"
#include "entities/type_config_reads.h"
#include "models/lod_shape.h"
#include "models/proxy_object.h"
#include "models/shape.h"
#include "models/named_selection.h"
#include "modelanim/animation_holder.h"
#include "vehicles/memory_points.h"
#include "vehicles/optics_models.h"
#include "vehicles/transport/transport_type.h"
#include "vehicles/turret/turret_type.h"

namespace turret_type_model {
namespace {

// A memory point whose squared length stays below this is no gun point.
constexpr float kLeastGunPointSquaredLength = 0.1f;

// The result indexes the holder's animation list, the form AnimationBone takes. A missing model, a
// missing animation holder and an empty name give -1 before any lookup, so BindModel can call this
// for a turret without a body or gun.
int32_t AnimationIndex(const LODShape* model, const RString& name) {
  if (model == nullptr || model->animationHolder == nullptr || name.IsEmpty()) return -1;
  return model->animationHolder->FindAnimation(name.CStr());
}

// Only the ASCII letters A to Z change, whatever the locale; other bytes pass through as they are.
RString LowerCased(const RString& text) {
  std::string lowered = text.CStr();
  for (char& c : lowered) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return RString(lowered.c_str());
}

// The name is lowered before the lookup, so "LeftHand" and "lefthand" in the config ask for the
// same bone. An empty name asks for none and gives -1.
int32_t BoneByName(const LODShape* model, const RString& name) {
  if (model == nullptr || name.IsEmpty()) return -1;
  return model->FindSkeletonBone(LowerCased(name));
}

// The result goes straight into %s arguments, where a null pointer would be undefined, hence the
// empty text without a model. It points into the model's own name and must not outlive it.
const char* ModelNameOf(const LODShape* model) { return model != nullptr ? model->name.CStr() : ""; }


// The skeleton bone an animation turns in the level, as the model's
// animations bound it; -1 without one.
int32_t AnimationBone(const LODShape* model, int32_t animation, int32_t level) {
  // The index was stored when the model was bound, while the list is read now, so it is checked
  // against the list's current size; an index past the end counts as no animation.
  if (model == nullptr || model->animationHolder == nullptr || animation < 0) return -1;
  const AutoArray<Ref<AnimationType>>& animations = model->animationHolder->animations;
  return animation < animations.Size() ? animations[animation]->GetBone(level) : -1;
}

}  // namespace
}  // namespace turret_type_model

// bodyAnimation is a position in the bound model's animation list, so the answer means something
// only while the vehicle type's shape is the model given to BindModel.
int32_t TurretType::GetBodyBone(const TransportType& vehicleType, int32_t level) const {
  return turret_type_model::AnimationBone(vehicleType.GetShape(), bodyAnimation, level);
}

int32_t TurretType::GetGunBone(const TransportType& vehicleType, int32_t level) const {
  return turret_type_model::AnimationBone(vehicleType.GetShape(), gunAnimation, level);
}

// The turn axis settles where the turret stands in plan and the elevation axis how high the gun
// pivots. With a body centre of (0.1, 1.8, -0.5) and a gun centre of (0.3, 2.2, 1.0) the result is
// (0.1, 2.2, -0.5).
Vector3 TurretType::GetAimCenter(const TransportType& vehicleType) const {
  const LODShape* const model = vehicleType.GetShape();
  if (model == nullptr || model->memoryLevel < 0 || model->animationHolder == nullptr) return Vector3(0.0f, 0.0f, 0.0f);
  const int32_t level = model->memoryLevel;
  const AutoArray<Ref<AnimationType>>& animations = model->animationHolder->animations;
  const auto centre = [&](int32_t animation, Vector3& out) {
    if (animation < 0 || animation >= animations.Size() || animations[animation] == nullptr) return false;
    out = animations[animation]->GetCenter(level);
    return true;
  };
  Vector3 body(0.0f, 0.0f, 0.0f);
  Vector3 gun(0.0f, 0.0f, 0.0f);
  const bool hasBody = centre(bodyAnimation, body);
  const bool hasGun = centre(gunAnimation, gun);
  if (hasBody && hasGun) return Vector3(body.x, gun.y, body.z);
  if (hasBody) return body;
  if (hasGun) return gun;
  return Vector3(0.0f, 0.0f, 0.0f);
}

void TurretType::BindModel(const LODShape* model, const MemoryPoints& memory, TransportType& vehicleType) {
  using namespace turret_type_model;
  const ParamEntryPtr& cls = parClass;
  if (!cls) return;
  const char* const modelName = ModelNameOf(model);
  const RString body = RequiredText(cls, "body");
  const RString gun = RequiredText(cls, "gun");
  bodyAnimation = AnimationIndex(model, body);
  gunAnimation = AnimationIndex(model, gun);
  // An empty name means a turret without that part and passes silently. A name the model does not
  // provide is reported, and the binding goes on with the index at -1.
  if (!body.IsEmpty() && bodyAnimation < 0) {
    LstF("Error: %s: Turret body %s not found while initializing the model %s", cls->GetContext().CStr(),
         body.CStr(), modelName);
  }
  if (!gun.IsEmpty() && gunAnimation < 0) {
    LstF("Error: %s: Turret gun %s not found while initializing the model %s", cls->GetContext().CStr(),
         gun.CStr(), modelName);
  }
  BindAxes(memory);
  // Each member class becomes a hit point of the vehicle type. The turret keeps the returned index
  // only for the two names below, compared without regard to case; other members are added but not
  // remembered here. The type's own hit points are added before those of nested turrets, which
  // follow in the recursion further down.
  if (const ParamEntryPtr hitPoints = cls->FindEntry("HitPoints"); hitPoints && hitPoints->IsClass()) {
    for (int i = 0; i < hitPoints->GetEntryCount(); ++i) {
      const ParamEntryPtr member = hitPoints->GetEntryByIndex(i);
      if (!member->IsClass()) continue;
      const int32_t index = vehicleType.AddHitPoint(*member, vehicleType.GetArmor());
      if (StrICmp(member->GetName().CStr(), "HitTurret") == 0) hitTurret = index;
      if (StrICmp(member->GetName().CStr(), "HitGun") == 0) hitGun = index;
    }
  }
  gunnerProxies.Clear();
  // One empty placement per model level. BindLevel ignores levels outside this array, so this has
  // to run before it; without a model the array stays empty and BindLevel places nobody.
  gunnerProxies.Resize(model != nullptr ? model->levelCount : 0);
  BindOpticsModels();
  BindGetInPoints(memory, modelName, vehicleType.GetClassName().CStr());
  for (const Ref<TurretType>& nested : turrets) nested->BindModel(model, memory, vehicleType);
  gunnerLeftHandBone = BoneByName(model, RequiredText(cls, "gunnerLeftHandAnimName"));
  gunnerRightHandBone = BoneByName(model, RequiredText(cls, "gunnerRightHandAnimName"));
  gunnerLeftLegBone = BoneByName(model, RequiredText(cls, "gunnerLeftLegAnimName"));
  gunnerRightLegBone = BoneByName(model, RequiredText(cls, "gunnerRightLegAnimName"));
  // A vehicle without doors leaves the turret's door as it was.
  if (vehicleType.doors.Size() > 0) {
    gunnerDoor = FindNamedIndex(vehicleType.doors, RequiredText(cls, "gunnerDoor").CStr());
  }
  preciseGetInOut = RequiredInt(cls, "preciseGetInOut");
  // The entry is optional, so the default is put back before the read and an earlier binding's
  // value does not carry over.
  allowTabLock = true;
  TryReadBool(cls, "allowTabLock", allowTabLock);
  // This comes last because the get-out keys are derived from the fields and must be made anew
  // once the bones, the door and the get-in points have their new values.
  RefreshGetOutKeys();
}

// The gun axis is settled first because the later steps fall back on it: the single memory point
// takes gunPos when it has no place of its own, and the missile axis starts as a copy of the gun
// axis.
void TurretType::BindAxes(const MemoryPoints& memory) {
  const ParamEntryPtr& cls = parClass;
  Vector3 begin;
  Vector3 end;
  const bool hasGunBegin = memory.NamedPosition(RequiredText(cls, "gunBeg").CStr(), begin);
  if (hasGunBegin) {
    memory.NamedPosition(RequiredText(cls, "gunEnd").CStr(), end);
    // The position is the middle of the two points and the direction runs from gunEnd towards
    // gunBeg. With gunBeg at (0, 1, 3) and gunEnd at (0, 1, 1), gunPos is (0, 1, 2) and gunDir is
    // (0, 0, 1).
    gunPos = (begin + end) * 0.5f;
    gunDir = (begin - end).Normalized();
  } else {
    gunPos = Vector3(0.0f, 0.0f, 0.0f);
    gunDir = Vector3(0.0f, 0.0f, 1.0f);
  }
  gunDirInit = gunDir;
  memoryPointGunPositions.Clear();
  // The entry may be an array of point names or a single name. An array fills
  // memoryPointGunPositions with one position per name in the same order, so indices match the
  // config; a single name fills memoryPointGunPos instead.
  if (const ParamEntryPtr points = cls->FindEntry("memoryPointGun")) {
    if (points->IsArray()) {
      for (int i = 0; i < points->GetSize(); ++i) {
        Vector3 at(0.0f, 0.0f, 0.0f);
        memory.NamedPosition(points->GetItem(i).GetValue().CStr(), at);
        memoryPointGunPositions.Add(at);
      }
    } else {
      memoryPointGunPos = Vector3(0.0f, 0.0f, 0.0f);
      memory.NamedPosition(points->GetValueString().CStr(), memoryPointGunPos);
    }
  }
  // The limit is on the squared length, so a point closer than about 0.32 to the model's origin
  // counts as absent: (0, 0.3, 0) gives 0.09 and is replaced by gunPos. A filled list switches
  // this fallback off.
  if (memoryPointGunPositions.Size() == 0 &&
      memoryPointGunPos.SquaredSize() < turret_type_model::kLeastGunPointSquaredLength) {
    memoryPointGunPos = gunPos;
  }
  missilePos = gunPos;
  missileDir = gunDir;
  hasMissilePoints = false;
  Vector3 missileBegin;
  Vector3 missileEnd;
  // Both ends must be found; with only one, the missile axis stays equal to the gun axis and
  // hasMissilePoints stays false.
  if (memory.NamedPosition(RequiredText(cls, "missileBeg").CStr(), missileBegin) &&
      memory.NamedPosition(RequiredText(cls, "missileEnd").CStr(), missileEnd)) {
    missilePos = (missileBegin + missileEnd) * 0.5f;
    missileDir = (missileBegin - missileEnd).Normalized();
    hasMissilePoints = true;
  }
  // The neutral elevation is the angle of gunDir above the horizontal plane. For (0, 0.6, 0.8) the
  // horizontal length is 0.8 and the angle about 0.64 radians; for a gun pointing straight up the
  // length is 0 and atan2 gives a quarter turn.
  const float horizontal = gunDir.x * gunDir.x + gunDir.z * gunDir.z;
  const float length = horizontal > std::numeric_limits<float>::min() ? std::sqrt(horizontal) : 0.0f;
  neutralXRot = std::atan2(gunDir.y, length);
  neutralYRot = 0.0f;
}

void TurretType::BindOpticsModels() {
  const ParamEntryPtr& cls = parClass;
  // Models are matched to views by position. The view counter moves on only for member classes, as
  // ReadViewList does, so with a value, class A, a value and class B the models of A and B land in
  // slots 0 and 1. Without the list class, the turret's own key serves the first view and further
  // slots stay null.
  const auto loadViewModels = [&](const AutoArray<ViewPars>& views, AutoArray<Ref<LODShape>>& models,
                                  const char* className, const char* ownKey) {
    models.Clear();
    models.Resize(views.Size());
    if (const ParamEntryPtr members = cls->FindEntry(className); members && members->IsClass()) {
      int32_t view = 0;
      for (int i = 0; i < members->GetEntryCount() && view < views.Size(); ++i) {
        const ParamEntryPtr member = members->GetEntryByIndex(i);
        if (!member->IsClass()) continue;
        models[view++] = LoadOpticsModel(RequiredText(member, "gunnerOpticsModel"), true);
      }
    } else if (views.Size() > 0) {
      models[0] = LoadOpticsModel(RequiredText(cls, ownKey), true);
    }
  };
  loadViewModels(viewOptics, viewOpticsModels, "OpticsIn", "gunnerOpticsModel");
  loadViewModels(viewGunner, viewGunnerModels, "OpticsOut", "gunnerOutOpticsModel");
}

void TurretType::BindGetInPoints(const MemoryPoints& memory, const char* modelName, const char* vehicleName) {
  const ParamEntryPtr& cls = parClass;
  gunnerGetInPoints.Clear();
  gunnerOpticsPoint = -1;
  gunnerOutOpticsPoint = -1;
  if (memory.Present()) {
    gunnerOpticsPoint = memory.SelectionIndex(RequiredText(cls, "memoryPointGunnerOptics").CStr());
    gunnerOutOpticsPoint = memory.SelectionIndex(RequiredText(cls, "memoryPointGunnerOutOptics").CStr());
    memory.ResolveGetInPoints(RequiredText(cls, "memoryPointsGetInGunner").CStr(), gunnerGetInPoints);
    const RString directions = RequiredText(cls, "memoryPointsGetInGunnerDir");
    if (gunnerGetInPoints.Size() == 0) {
      // Each direction vertex finds no point to give itself to, and says so.
      const int32_t unmatched = memory.Vertices(directions.CStr()).Size();
      for (int32_t i = 0; i < unmatched; ++i) LstF("No get in gunner point in %s (%s)", modelName, vehicleName);
    } else {
      memory.MatchGetInDirections(directions.CStr(), gunnerGetInPoints);
    }
    for (const GetInPoint& point : gunnerGetInPoints) {
      if (point.dirPoint < 0) LstF("In Vehicle: %s missing gunner get in direction point", modelName);
    }
  }
  // The list is never left empty after a binding: a default point stands in. It is added after the
  // check above, so it causes no report about a missing direction.
  if (gunnerGetInPoints.Size() == 0) gunnerGetInPoints.Add(GetInPoint{});
  gunnerGetInPoints.Realloc(gunnerGetInPoints.Size());
}

void TurretType::BindLevel(const LODShape* model, int32_t level, const TransportType& vehicleType) {
  if (level >= 0 && level < gunnerProxies.Size()) {
    // The slot is emptied first, so a level without a matching proxy does not keep the placement
    // of an earlier binding.
    gunnerProxies[level] = ManProxy{};
    const ProxyRecords& records = vehicleType.LevelProxies();
    for (int32_t i = 0; i < records.Count(level); ++i) {
      const ProxyObject* const proxy = records.Get(level, i).definition.Get();
      const auto* const crew = dynamic_cast<const ProxyCrewType*>(vehicleType.GetProxy(level, i));
      if (proxy == nullptr || crew == nullptr) continue;
      if (proxy->id < 1) {
        ErrF("Bad cargo proxy index");
        continue;
      }
      // Both the number and the crew position must agree, since a gunner and a cargo seat may
      // carry the same number. Ids below 1 were passed over above, so a proxyIndex of 0 matches
      // nothing. The first match wins.
      if (proxy->id == proxyIndex && crew->CrewPosition() == proxyType) {
        gunnerProxies[level] = ManProxy::FromProxy(*proxy, crew->GetShape());
        break;
      }
    }
  }
  if (model != nullptr && level == model->memoryLevel) CheckSkeleton(*model, level, vehicleType);
  for (const Ref<TurretType>& nested : turrets) nested->BindLevel(model, level, vehicleType);
}

void TurretType::CheckSkeleton(const LODShape& model, int32_t level, const TransportType& vehicleType) const {
  using turret_type_model::AnimationBone;
  const int32_t body = AnimationBone(&model, bodyAnimation, level);
  if (body < 0) return;
  for (const Ref<TurretType>& nested : turrets) {
    const int32_t nestedBody = AnimationBone(&model, nested->bodyAnimation, level);
    // The bone must hang directly on this body. If the body turns bone 2, the nested body turns
    // bone 5 and the parent of 5 is bone 4, the mismatch is reported even when 4 hangs on 2.
    // Nothing is changed by it.
    if (nestedBody < 0 || model.skeletonSource->ParentIndex(nestedBody) == body) continue;
    LstF("Type %s, model %s - structure of turrets in config does not match the skeleton",
         vehicleType.GetClassName().CStr(), model.name.CStr());
  }
}

void TurretType::UnbindModel() {
  viewOpticsModels.Clear();
  viewGunnerModels.Clear();
  gunnerGetInPoints.Clear();
  gunnerGetInPoints.Realloc(0);
  // The optics effects are read with the class and stay for the next
  // binding.
  for (const Ref<TurretType>& nested : turrets) nested->UnbindModel();
}

// Only the entry is emptied and the array keeps its size, so BindLevel can fill the level again
// without another BindModel.
void TurretType::UnbindLevel(int32_t level) {
  if (level >= 0 && level < gunnerProxies.Size()) gunnerProxies[level] = ManProxy{};
  for (const Ref<TurretType>& nested : turrets) nested->UnbindLevel(level);
}
