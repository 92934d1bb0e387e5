#include "weather/thunderbolt_light.h"

#include <atomic>

#include "core/diagnostics.h"

namespace {

ThunderboltLight* installedLight = nullptr;

class KeptColors final : public ThunderboltLightPoint {
 public:
  KeptColors(const Color& diffuse, const Color& ambient) : diffuse_(diffuse), ambient_(ambient) {}
  void SetColors(const Color& diffuse, const Color& ambient) override {
    diffuse_ = diffuse;
    ambient_ = ambient;
  }
  Color Diffuse() const override { return diffuse_; }
  Color Ambient() const override { return ambient_; }

 private:
  Color diffuse_;
  Color ambient_;
};

}  // namespace

std::unique_ptr<ThunderboltLightPoint> ThunderboltLight::Make(const Vector3&, const Color& diffuse,
                                                              const Color& ambient, float) {
  static std::atomic<bool> reported{false};
  // The exchange hands back the old value, so one caller alone sees false and logs, even if
  // several threads get here together.
  if (!reported.exchange(true)) LstF("Thunderbolt lights: the scene has no light lists yet (said once)");
  return std::make_unique<KeptColors>(diffuse, ambient);
}

ThunderboltLight& TheThunderboltLight() {
  static ThunderboltLight standIn;
  return installedLight != nullptr ? *installedLight : standIn;
}

ThunderboltLight* InstallThunderboltLight(ThunderboltLight* light) {
  ThunderboltLight* const previous = installedLight;
  installedLight = light;
  return previous;
}
