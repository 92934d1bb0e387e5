#pragma once
// A thunderbolt's flash as a point light of the scene: white colours until
// set, in both light lists while it lives.

#include <atomic>
#include <memory>

#include "core/math/color.h"
#include "core/math/vector3.h"
#include "weather/thunderbolt_light.h"

class SceneThunderboltLight final : public ThunderboltLight {
 public:
  std::unique_ptr<ThunderboltLightPoint> Make(const Vector3& position, const Color& diffuse,
                                              const Color& ambient, float brightness) override;

 private:
  std::atomic<bool> firstFlashReported_{false};
};
