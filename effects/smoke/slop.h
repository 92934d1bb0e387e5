#pragma once
// A flat stain laid on the ground (blood under a wounded person): it grows
// to its size over the first 11% of its life, stays and fades out over the
// last quarter; its texture animation runs once over the life and holds.

#include <cstdint>

#include "core/math/matrix4.h"
#include "effects/smoke/smoke.h"

class Slop : public Smoke {
 public:
  Slop(LODShape* shape, EntityType* type, const Matrix4& transform, float timeToLive, float size);

  // Splits a life into the visible three quarters and the fade-out quarter,
  // with the growth over its first 11%.
  void Init(float timeToLive, float size);
  void Simulate(float deltaT, int32_t level) override;
  size_t MemorySize() const override { return sizeof(Slop); }

  float Size() const { return size_; }
  float Grow() const { return grow_; }
  float GrowTime() const { return growTime_; }
  const Matrix4& BaseTransform() const { return baseTransform_; }

 private:
  float size_ = 1.0f;
  float grow_ = 0.0f;
  float growTime_ = 0.0f;
  float invGrowTime_ = 0.0f;
  Matrix4 baseTransform_;
};

// Enters "slop" in the creation rows: the identity transform, 180 s, size 1.
void RegisterSlopCreation();
