#pragma once
// The reflected classes of particle effects: "EffectDef" (the effect) and
// "EmitorDef" (one emitter), whose containers a .ptc file is read into. The
// properties are addressed by their index in the class, which the enums
// below give in registration order.

#include <cstdint>
#include <memory>

#include "core/zrn/property_value.h"
#include "src/system/containers/base_container.h"

namespace zrn {

enum class EffectProperty : int32_t { kVelAffect, kEmitors, kCount };

enum class EmitorProperty : int32_t {
  // General
  kMaterial, kShapeType, kShapeSize, kConeAngle, kLod, kSort, kPointSprites,
  // Transformation
  kOffset, kAngles,
  // Physics
  kVelocity, kVelocityRnd, kAirResistance, kAirResistanceRnd, kGravityMultiply,
  kGravityMultiplyRnd, kRestitution, kSpring, kWind,
  // Animation
  kRandomRotDir, kRotMultiplier, kSizeMultiplier, kStretchMultiplier, kVelAngle, kRandomAngle,
  kAnimOnce, kRandomFrame, kAnimFps, kColor, kAlpha, kRotationSpeed, kSize,
  // Lifetime
  kMaxNum, kBirthRate, kBirthRateRnd, kBirthRateVel, kLifeTime, kLifeTimeRnd, kLifetimeByAnim,
  kLifetimeShortening,
  // Effect time
  kEffectTime, kRepeat, kColorMast, kAlphaMast, kRotationSpeedMast, kSizeMast, kBRateMast,
  kCount
};

// Values of "ShapeType".
enum ParticleShape : int32_t {
  kShapeBox = 1,
  kShapePoint = 2,
  kShapeCone = 4,
  kShapeSphere = 5,
  kShapeEllipse = 6,
  kShapeOnSphere = 7,
};

class ParticleEffectClass final : public ReflectedClass {
 public:
  static const TypeInfo kTypeInfo;

  ParticleEffectClass();

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ReflectedClass::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ParticleEffectClass"; }

  // The property's index in this class.
  int32_t Index(EffectProperty property) const {
    return indices_[static_cast<int32_t>(property)];
  }

 private:
  int32_t indices_[static_cast<int32_t>(EffectProperty::kCount)] = {};
};

class ParticleEmitorClass final : public ReflectedClass {
 public:
  static const TypeInfo kTypeInfo;

  ParticleEmitorClass();

  bool IsKindOf(const TypeInfo* type) const override {
    return type == &kTypeInfo || ReflectedClass::IsKindOf(type);
  }
  const TypeInfo* GetTypeInfo() const override { return &kTypeInfo; }
  const char* GetClassName() const override { return "ParticleEmitorClass"; }

  int32_t Index(EmitorProperty property) const {
    return indices_[static_cast<int32_t>(property)];
  }
  // The first four numbers of the property's default text, zero where it
  // has fewer: what a curve without keys takes its value from, read once
  // here rather than on every effect's load.
  const PropertyVector4& DefaultKey(EmitorProperty property) const {
    return defaultKeys_[static_cast<int32_t>(property)];
  }

 private:
  int32_t indices_[static_cast<int32_t>(EmitorProperty::kCount)] = {};
  PropertyVector4 defaultKeys_[static_cast<int32_t>(EmitorProperty::kCount)] = {};
};

// Releases a counted engine object.
struct ItemRelease {
  void operator()(const Item* item) const {
    if (item != nullptr) item->Release();
  }
};
// A container holding one reference.
using ContainerPtr = std::unique_ptr<BaseContainer, ItemRelease>;

}  // namespace zrn
