#pragma once
// The type of a lamp post the map places ("CfgNonAIVehicles" classes whose
// simulation is "streetlamp"): the colours of its light, its reach and the
// bulb's hit point.

#include <cstddef>
#include <cstdint>

#include "core/math/color.h"
#include "entities/entity_type.h"

class StreetLampType : public EntityType {
 public:
  explicit StreetLampType(const ParamEntryPtr& entry) : EntityType(entry, 0) {}

  // "radius", "colorDiffuse" and "colorAmbient" after the type's own keys;
  // a colour of another shape reads white.
  void Load(const ParamEntryPtr& entry, const char* shapeNameOverride) override;
  // Finds the hit point "HitBulb" once the model's hit points are known.
  void InitShape() override;
  size_t GetMemorySize() const override { return sizeof(StreetLampType); }

  // -1 until the shape is initialised, or when the class has no bulb.
  int32_t BulbHitPoint() const { return bulbHitPoint_; }
  float Radius() const { return radius_; }
  const Color& DiffuseColor() const { return diffuse_; }
  const Color& AmbientColor() const { return ambient_; }

 private:
  int32_t bulbHitPoint_ = -1;
  float radius_ = 0;
  Color diffuse_;
  Color ambient_;
};
