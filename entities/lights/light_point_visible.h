#pragma once
// A point light that shows itself: a flare shape, or a glow sprite whose
// size falls with the distance from the camera and grows at dusk.

#include <cstdint>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/ref_count.h"
#include "entities/attached_on_vehicle.h"
#include "entities/lights/light_point.h"
#include "entities/lights/point_light.h"
#include "models/lod_shape.h"

class Entity;

class LightPointVisible : public LightPoint {
 public:
  // The sprite is made with the scene's point-light model.
  LightPointVisible(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, bool useSprite, float size,
                    bool byDay);
  // No shape, white, size 1.
  explicit LightPointVisible(bool useSprite);

  // Nothing when skipped, off by day, or of no size.
  void PrepareDraw(LightDrawing& drawing, bool skip) override;

  float Size() const { return size_; }
  void SetSize(float size) { size_ = size; }
  bool UsesSprite() const { return useSprite_; }
  const PointLight* Sprite() const { return sprite_.Get(); }

 private:
  Ref<LODShape> shape_;
  float size_ = 1;
  bool useSprite_ = false;
  Ref<PointLight> sprite_;
};

// A visible point light fixed on a vehicle, moved with it every frame.
class LightPointOnVehicle : public LightPointVisible, public AttachedOnVehicle {
 public:
  LightPointOnVehicle(Ref<LODShape> shape, const Color& diffuse, const Color& ambient, Entity* vehicle,
                      const Vector3& modelPosition, float size);
  LightPointOnVehicle(Entity* vehicle, const Vector3& modelPosition);

  // The light's frame is the attachment's.
  using LightPointVisible::Frame;
};
