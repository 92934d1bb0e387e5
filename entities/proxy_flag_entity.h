#pragma once
// The entity a flag proxy of a model shows: made on first use by the
// carrier's step, placed at the proxy each step and stepped there with the
// texture the carrier shows.

#include <cstdint>

#include "core/math/matrix4.h"
#include "entities/entity.h"
#include "textures/texture.h"

class ProxyFlagEntity : public Entity {
 public:
  using Entity::Entity;
  bool IsKindOf(NetworkObjectKind kind) const override {
    return kind == NetworkObjectKind::ProxyFlag || Entity::IsKindOf(kind);
  }
  // The step on the proxy's world transform (already given to the entity).
  virtual void SimulateOnProxy(const Matrix4& transform, float deltaT, int32_t listIndex) = 0;
  // The texture the carrier shows; none while it shows none.
  virtual void SetFlagTexture(Texture* texture) = 0;
};
