#pragma once
// The entity of the built-in type "#lightpoint" that scripts create: a
// point light (black until coloured) that follows the entity, and the
// entity may follow another object at an offset of its model.

#include <cstddef>
#include <cstdint>

#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/entity.h"
#include "entities/lights/light_point.h"
#include "objects/object_link.h"

class LightPointEntity final : public Entity {
 public:
  // No model and no object id; the light is in both of the scene's lists.
  LightPointEntity();
  ~LightPointEntity() override;

  // Moves to the followed object's transform applied to the offset (an
  // object that is gone leaves it where it is), then places the light on
  // the entity.
  void Simulate(float deltaT, int32_t listIndex) override;

  void AttachTo(Object& object, const Vector3& offset);
  void Detach();
  Object* AttachedTo() const { return attachedTo_.Get(); }
  const Vector3& AttachOffset() const { return attachOffset_; }
  LightPoint* Light() const { return light_.Get(); }
  size_t MemorySize() const override { return sizeof(LightPointEntity); }

 private:
  Ref<LightPoint> light_;
  ObjectLink attachedTo_;
  Vector3 attachOffset_;
};

// Scripts and the network make "#lightpoint" entities through the type's
// creation from now on.
void RegisterLightPointEntityCreation();
