/*
 * Builds the marks left by impacts and keeps them placed, faded and archived. A plain crater takes
 * its transform once, then Init sets its fade-out and starts its effects; each step runs the
 * effects and then the smoke. A crater on a vehicle stores a point and direction in model space
 * and derives its transform from them again whenever the vehicle's transform is passed in. The
 * projectile decal shares none of this: it composes its transform from the vehicle, an optional
 * bone and a local offset.
 */
#include "effects/smoke/crater.h"

#include <algorithm>
#include <cmath>

#include "config/global_config.h"
#include "config/param_archive.h"
#include "config/param_entry.h"
#include "config/param_entry_ptr.h"
#include "config/param_file.h"
#include "entities/effect_variables.h"
#include "entities/entity_creation.h"
#include "entities/entity_type.h"
#include "entities/vehicle_type_bank.h"
#include "models/lod_shape.h"
#include "objects/object.h"

namespace crater_entity {
namespace {

// Passes init as true, so Init runs with 20 s of life and gives a 12 s fade-out; the empty effects
// name leaves the effects unstarted.
Object* MakeCrater(EntityType& type, bool, const CreationRecord&) {
  EffectVariables variables(0, 0.0f);
  return new Crater(kIdentityMatrix4, type.GetShape(), &type, RString(), variables, 0.1f, 20.0f, 1.0f, true);
}

Object* MakeCraterOnVehicle(EntityType& type, bool, const CreationRecord&) {
  EffectVariables variables(0, 0.0f);
  return new CraterOnVehicle(type.GetShape(), &type, variables);
}

// A received crater names its class: a name the configuration lacks gives
// the empty effect it would, without a bank entry for every such name.
bool IsEffectsClass(const RString& name) {
  const ParamEntryPtr found = GlobalConfig().FindEntry(name.CStr());
  return found && found->IsClass() && !found->IsError();
}

}  // namespace
}  // namespace crater_entity

Crater::Crater(const Matrix4& transform, LODShape* shape, EntityType* type, const RString& effectsType,
               EffectVariables& variables, float effectsTimeToLive, float timeToLive, float size, bool init)
    // The decal's texture animation runs once over the crater's life.
    : Smoke(shape, type, timeToLive, timeToLive), size_(size), effectsTimeToLive_(effectsTimeToLive) {
  // The transform goes in before Init, because Init hands this crater to the effects source as
  // their owner.
  SetTransform(transform);
  // With init false the caller has to call Init itself once the crater is ready: CraterOnVehicle
  // does so after placing itself.
  if (init) Init(effectsType, variables, effectsTimeToLive, timeToLive, size);
}

void Crater::Init(const RString& effectsType, EffectVariables& variables, float effectsTimeToLive, float timeToLive,
                  float size) {
  effectsType_ = effectsType;
  SetFadeIn(0.1f);
  effectsTimeToLive_ = effectsTimeToLive;
  size_ = size;
  // A life of 20 s gives a fade-out of 12 s and an inverse of 1/12. A life of zero or less gives
  // an inverse of 0 instead of a division by zero.
  const double fadeOut = 0.6 * static_cast<double>(timeToLive);
  fadeOut_ = fadeOutTime_ = static_cast<float>(fadeOut);
  invFadeOut_ = fadeOut > 0.0 ? static_cast<float>(1.0 / fadeOut) : 0.0f;
  // The fade is already set by now, so a crater whose class is empty or unknown still fades out;
  // it just starts no effects.
  if (effectsType_.IsEmpty() || !crater_entity::IsEffectsClass(effectsType_)) return;
  // At size 1 the scaled arguments are 60, 1.8, 30 and 0.9. The floor under the second is at most
  // 0.0001, so it counts only when the size is close to zero or below it.
  effects_.Init(effectsType_, this, variables, 60.0f * size, std::max(1.8f * size, std::min(effectsTimeToLive, 0.1f) * 0.001f),
                30.0f * size, 0.9f * size, effectsTimeToLive);
}

void Crater::Simulate(float deltaT, int32_t level) {
  // The mark is tested first so that a crater already marked is not deleted a second time on later
  // steps.
  if (level > 1 && !IsMarkedDeleted()) DoSetDelete();
  effects_.Simulate(deltaT, level);
  Smoke::Simulate(deltaT, level);
}

LSError Crater::Serialize(ParamArchive& archive) {
  if (const LSError error = Smoke::Serialize(archive); error != LSOK) return error;
  if (archive.IsSaving()) {
    if (!effectsType_.IsEmpty()) {
      if (const LSError error = archive.SerializeString("effectsType", effectsType_, 1); error != LSOK) return error;
    }
  } else if (archive.Exists("effectsType")) {
    if (const LSError error = archive.SerializeString("effectsType", effectsType_, 1); error != LSOK) return error;
  } else if (archive.GetPass() == 1) {
    // Saving leaves out an empty name, so a missing entry means empty. Clearing it keeps a name
    // set before loading from surviving.
    effectsType_ = RString();
  }
  if (const LSError error = archive.SerializeFloat("effectsTimeToLive", effectsTimeToLive_, 1); error != LSOK) {
    return error;
  }
  if (const LSError error = archive.SerializeFloat("size", size_, 1); error != LSOK) return error;
  return archive.SerializeObject("effects", effects_, 1);
}

// For unit vectors 0.9 is the cosine of about 26 degrees. Nearer to the up axis than that,
// direction and up are too close to parallel to fix an orientation well, so the up axis becomes
// the facing and the vehicle's forward axis serves as the up reference.
Matrix3 CraterOrientationOnVehicle(const Matrix3& vehicleOrientation, const Vector3& modelDirection, float size) {
  const Vector3 direction = vehicleOrientation * modelDirection;
  const Vector3 up = vehicleOrientation.Up();
  Matrix3 orientation;
  // A direction of no length (outside input of a received crater) takes
  // the up axis as well.
  if (direction.SquaredSize() > 1e-12f && std::fabs(up.Dot(direction)) < 0.9f) {
    orientation.SetDirectionAndUp(direction, up);
  } else {
    orientation.SetDirectionAndUp(up, vehicleOrientation.Direction());
  }
  orientation.SetScaleFromDeterminant(size);
  return orientation;
}

CraterOnVehicle::CraterOnVehicle(LODShape* shape, EntityType* type, EffectVariables& variables)
    : CraterOnVehicle(shape, type, RString(), variables, 0.1f, 20.0f, 1.0f, nullptr, Vector3(0, 0, 0),
                      Vector3(0, 0, 1)) {}

CraterOnVehicle::CraterOnVehicle(LODShape* shape, EntityType* type, const RString& effectsType,
                                 EffectVariables& variables, float effectsTimeToLive, float timeToLive, float size,
                                 Entity* vehicle, const Vector3& position, const Vector3& direction)
    : Crater(kIdentityMatrix4, shape, type, effectsType, variables, effectsTimeToLive, timeToLive, size, false),
      AttachedOnVehicle(vehicle, position, direction, true) {
  // The base was built with init false, so placing comes first and the effects start from an owner
  // that already stands on the vehicle.
  PlaceOnVehicle();
  Init(effectsType, variables, effectsTimeToLive, timeToLive, size);
}

// Returns false before writing anything, so the caller's transform must not be used in that case.
bool CraterOnVehicle::TransformOnVehicle(const Matrix4& vehicleTransform, Matrix4& transform) const {
  if (Vehicle() == nullptr) return false;
  transform.orientation = CraterOrientationOnVehicle(vehicleTransform.orientation, ModelDirection(), Size());
  transform.position = vehicleTransform.TransformPoint(ModelPosition());
  return true;
}

// Without a vehicle the crater keeps the identity transform given to its base constructor.
void CraterOnVehicle::PlaceOnVehicle() {
  Entity* const vehicle = Vehicle();
  Matrix4 transform;
  if (vehicle != nullptr && TransformOnVehicle(vehicle->FutureVisualState().Transform(), transform)) {
    SetTransform(transform);
  }
}

// Works from the stored model-space point each time instead of adding up movements, so no error
// builds up. Without a vehicle the crater stays where it is.
void CraterOnVehicle::UpdatePosition(const Matrix4& vehicleTransform) {
  Matrix4 transform;
  if (TransformOnVehicle(vehicleTransform, transform)) Move(transform);
}

LSError CraterOnVehicle::Serialize(ParamArchive& archive) {
  if (const LSError error = SerializeAttachment(archive); error != LSOK) return error;
  return Crater::Serialize(archive);
}

ProjectileDecalOnVehicle::ProjectileDecalOnVehicle(Entity* vehicle, LODShape* shape, EntityType* type, float damage,
                                                   float offset, int32_t boneIndex, const Vector3& position,
                                                   const Vector3& direction, const Vector3& up)
    : Entity(shape, type, CreationRecord{}),
      localTransform_(kIdentityMatrix4),
      vehicle_(vehicle),
      boneIndex_(boneIndex),
      offset_(offset) {
  // Normalized so that offset is a distance in the vehicle's or bone's space: direction (0, 0, 2)
  // with offset 0.05 shifts the decal by 0.05 along z, not 0.1.
  Vector3 forward = direction;
  forward.Normalize();
  Vector3 upward = up;
  upward.Normalize();
  localTransform_.orientation.SetDirectionAndUp(forward, upward);
  localTransform_.orientation.SetScaleFromDeterminant(1.0f);
  localTransform_.position = position + forward * offset_;
  SetDamageRaw(damage);
  // Needs the local transform and the vehicle link set above. Simulate does nothing, so this
  // placement is not refreshed from there.
  SetTransform(ComputeTransform(true));
}

Matrix4 ProjectileDecalOnVehicle::ComputeTransform(bool worldSpace) const {
  auto* const vehicle = static_cast<Entity*>(vehicle_.Get());
  if (vehicle == nullptr) return kIdentityMatrix4;
  Matrix4 transform = localTransform_;
  const LODShape* const model = vehicle->GetShape();
  // Without a bone index, a model or a fire geometry level, the local transform is taken as
  // relative to the vehicle itself.
  if (boneIndex_ >= 0 && model != nullptr && model->fireGeometryLevel >= 0) {
    transform = vehicle->GetBoneTransform(model->fireGeometryLevel, boneIndex_) * transform;
  }
  // The products apply from right to left: local, then bone, then vehicle. Swapping the factors
  // would turn the offset in the wrong space.
  if (worldSpace) transform = vehicle->FutureVisualState().Transform() * transform;
  return transform;
}

EntityType* CraterType() { return GVehicleTypeBank().New("#crater"); }
EntityType* CraterOnVehicleType() { return GVehicleTypeBank().New("#crateronvehicle"); }

void RegisterCraterCreation() {
  for (EntityCreationTable* rows : {&InternalCreationRows(), &PlainCreationRows()}) {
    rows->Register("crater", crater_entity::MakeCrater);
    rows->Register("crateronvehicle", crater_entity::MakeCraterOnVehicle);
  }
}
