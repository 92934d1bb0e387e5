#pragma once
// The mark an impact or explosion leaves: a decal that fades in over
// 0.1 s, stays for its time to live, fades out over 60 % of that time and
// meanwhile runs an effects class scaled by its size. A crater on a vehicle
// follows a point of the vehicle; a projectile's decal sits on a bone of a
// hit vehicle or person and is placed once.

#include <cstdint>

#include "core/math/matrix4.h"
#include "core/math/vector3.h"
#include "core/strings/rstring.h"
#include "effects/effects_source.h"
#include "effects/smoke/smoke.h"
#include "entities/attached_on_vehicle.h"
#include "entities/entity.h"
#include "objects/object_link.h"

class EffectVariables;

class Crater : public Smoke {
 public:
  Crater(const Matrix4& transform, LODShape* shape, EntityType* type, const RString& effectsType,
         EffectVariables& variables, float effectsTimeToLive, float timeToLive, float size, bool init);

  // The fade-in of 0.1 s, the fade-out over 0.6 x the time to live and the
  // effects class (none for an empty name) scaled by the size.
  void Init(const RString& effectsType, EffectVariables& variables, float effectsTimeToLive, float timeToLive,
            float size);
  // A level above 1 deletes the crater; its effects and envelope still
  // make this step.
  void Simulate(float deltaT, int32_t level) override;
  // The smoke's archive, then "effectsType" (left out when empty),
  // "effectsTimeToLive", "size" and "effects".
  LSError Serialize(ParamArchive& archive) override;
  int32_t GetNMType(int32_t updateClass) const override;
  // The creation carries the time left, not the time it was made with.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  size_t MemorySize() const override { return sizeof(Crater); }

  float Size() const { return size_; }
  const RString& EffectsType() const { return effectsType_; }
  float EffectsTimeToLive() const { return effectsTimeToLive_; }
  const EffectsSource& Effects() const { return effects_; }

 private:
  float size_ = 1.0f;
  RString effectsType_;
  float effectsTimeToLive_ = 0.0f;
  EffectsSource effects_;
};

class CraterOnVehicle final : public Crater, public AttachedOnVehicle {
 public:
  // The factory form: no vehicle, no effects class, 20 s, size 1.
  CraterOnVehicle(LODShape* shape, EntityType* type, EffectVariables& variables);
  // Placed on the vehicle's point (model space) facing the direction.
  CraterOnVehicle(LODShape* shape, EntityType* type, const RString& effectsType, EffectVariables& variables,
                  float effectsTimeToLive, float timeToLive, float size, Entity* vehicle, const Vector3& position,
                  const Vector3& direction);

  // Follows the vehicle: along the attachment direction, or along the
  // vehicle's up axis when the direction is within about 25 degrees of it.
  void UpdatePosition(const Matrix4& vehicleTransform) override;
  // The attachment's archive, then the crater's.
  LSError Serialize(ParamArchive& archive) override;
  int32_t GetNMType(int32_t updateClass) const override;
  // The crater's creation, then the vehicle, point and direction both ways.
  int32_t TransferMsg(NetworkMessageContext& context) override;
  size_t MemorySize() const override { return sizeof(CraterOnVehicle); }

 private:
  // The transform on the vehicle; false without a vehicle.
  bool TransformOnVehicle(const Matrix4& vehicleTransform, Matrix4& transform) const;
  void PlaceOnVehicle();
};

// The orientation of a crater on a vehicle for the direction in the world
// (see UpdatePosition), of the given scale.
Matrix3 CraterOrientationOnVehicle(const Matrix3& vehicleOrientation, const Vector3& modelDirection, float size);

// A bullet hole on a hit vehicle or person, relative to a bone of it.
class ProjectileDecalOnVehicle final : public Entity {
 public:
  ProjectileDecalOnVehicle(Entity* vehicle, LODShape* shape, EntityType* type, float damage, float offset,
                           int32_t boneIndex, const Vector3& position, const Vector3& direction,
                           const Vector3& up);

  // Identity once the vehicle is gone; else the local transform on the
  // bone (when it has one), on the vehicle's transform in world space.
  Matrix4 ComputeTransform(bool worldSpace) const;
  void Simulate(float, int32_t) override {}
  bool IsInActiveArea(int32_t) override { return true; }
  size_t MemorySize() const override { return sizeof(ProjectileDecalOnVehicle); }

  const Matrix4& LocalTransform() const { return localTransform_; }
  int32_t BoneIndex() const { return boneIndex_; }

 private:
  Matrix4 localTransform_;
  ObjectLink vehicle_;
  int32_t boneIndex_ = -1;
  float offset_ = 0.0f;
};

EntityType* CraterType();
EntityType* CraterOnVehicleType();
// Enters "crater" and "crateronvehicle" in the creation rows.
void RegisterCraterCreation();
