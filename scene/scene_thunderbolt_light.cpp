/*
 * Lights the scene for a thunderbolt's flash and gives the caller a handle to recolour it. Make
 * creates a point light, places it, enters it in both lists of the shared SceneLights and then
 * moves its counted reference into the handle. Colour changes through the handle go straight to
 * that same light.
 */
#include "scene/scene_thunderbolt_light.h"

#include <utility>

#include "core/diagnostics.h"
#include "core/math/matrix4.h"
#include "core/ref_count.h"
#include "entities/lights/light_point.h"
#include "entities/lights/scene_lights.h"

namespace scene_thunderbolt_light {
namespace {

// The flash's point light, which the bolt keeps by a counted reference.
class FlashLight final : public ThunderboltLightPoint {
 public:
  explicit FlashLight(Ref<LightPoint> light) : light_(std::move(light)) {}
  void SetColors(const Color& diffuse, const Color& ambient) override {
    light_->SetDiffuse(diffuse);
    light_->SetAmbient(ambient);
  }
  Color Diffuse() const override { return light_->Diffuse(); }
  Color Ambient() const override { return light_->Ambient(); }

 private:
  Ref<LightPoint> light_;
};

}  // namespace
}  // namespace scene_thunderbolt_light

std::unique_ptr<ThunderboltLightPoint> SceneThunderboltLight::Make(const Vector3& position,
                                                                   const Color& diffuse,
                                                                   const Color& ambient,
                                                                   float brightness) {
  Ref<LightPoint> light(new LightPoint(diffuse, ambient));
  light->SetBrightness(brightness);
  // The place goes into the light's own frame, and its world transform stays the identity.
  Matrix4 frame = kIdentityMatrix4;
  frame.position = position;
  light->Frame().SetTransform(frame);
  light->SetWorldTransform(kIdentityMatrix4);
  SceneLights& scene = TheSceneLights();
  scene.AddLight(*light);
  scene.AddLightSecondary(*light);
  // An admin sees once that storms strike and light the scene.
  if (!firstFlashReported_.exchange(true)) {
    LstF("Thunderbolt lights: the first flash lit the scene at %.1f, %.1f, %.1f (said once)",
         position.x, position.y, position.z);
  }
  // Moved last, as the local reference is empty afterwards.
  return std::make_unique<scene_thunderbolt_light::FlashLight>(std::move(light));
}
