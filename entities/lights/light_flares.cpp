/*
 * Turns a lit object's reflector and point-light settings into groups of flares in model space,
 * then on each draw places one group in the world and passes its nearby flares to the engine.
 * Groups are addressed by index, reflector groups first and point lights after them. The two
 * values stored per group while building travel unchanged with each flare that is drawn from it.
 */
#include "entities/lights/light_flares.h"

#include <cmath>
#include <utility>

#include "engine/engine.h"
#include "entities/lights/entity_light_config.h"

namespace {

constexpr float kDegreesToRadians = 3.14159265f / 180.0f;
// The flare sits this far behind the lamp's face, so that the lamp's own
// faces do not hide it.
constexpr float kBackOffset = 0.01f;

}  // namespace

LightFlares LightFlares::FromLightConfig(const EntityLightConfig& config) {
  LightFlares flares;
  for (const std::vector<ReflectorInfo>& reflectors : config.reflectorGroups) {
    LightFlareGroup group;
    for (const ReflectorInfo& reflector : reflectors) {
      LightFlare flare;
      // A negative flarePoint selects the reflector's own position.
      flare.position = reflector.flarePoint >= 0 ? reflector.flarePos : reflector.position;
      flare.direction = reflector.direction;
      flare.size = reflector.size;
      group.flares.push_back(flare);
    }
    if (!reflectors.empty()) {
      // The first reflector speaks for the whole group. An opening of 60 degrees stores cos(30
      // degrees), about 0.866.
      group.values[0] = std::cos(reflectors.front().angle * 0.5f * kDegreesToRadians);
      group.values[1] = reflectors.front().flareAngleBias;
    }
    // A group without reflectors is added too, so the indices stay in step with the configuration.
    flares.AddGroup(std::move(group));
  }
  // A point light shines every way: its flare is seen from any angle.
  for (const PointLightInfo& light : config.pointLights) {
    LightFlareGroup group;
    LightFlare flare;
    flare.position = light.flarePoint >= 0 ? light.flarePos : light.position;
    flare.size = light.size;
    group.flares.push_back(flare);
    // -1 is the lowest possible cosine, that of a half angle of 180 degrees.
    group.values[0] = -1.0f;
    flares.AddGroup(std::move(group));
  }
  return flares;
}

void LightFlares::FlareAxes(const Vector3& direction, float size, Vector3& axisU, Vector3& axisV) {
  // Any vector off the beam gives the first axis; the world's up unless the
  // beam points almost straight up or down.
  const Vector3 helper = std::fabs(direction.y) < 0.9f ? Vector3(0.0f, 1.0f, 0.0f) : Vector3(1.0f, 0.0f, 0.0f);
  // For a beam along (0, 0, 1) and size 1, u is (1, 0, 0) and v is (0, 1, 0), giving axes (1, 0,
  // 0) and (0, 0.8, 0). The fallbacks keep a zero-length product from being divided by.
  Vector3 u = helper.Cross(direction);
  const float uSize = u.Size();
  u = uSize > 0.0f ? u * (1.0f / uSize) : Vector3(1.0f, 0.0f, 0.0f);
  Vector3 v = direction.Cross(u);
  const float vSize = v.Size();
  v = vSize > 0.0f ? v * (1.0f / vSize) : Vector3(0.0f, 1.0f, 0.0f);
  axisU = u * size;
  axisV = v * (0.8f * size);
}

int32_t LightFlares::Draw(int32_t group, const Matrix4& transform, const Vector3& camera, const char* texture,
                          float callerValue, Engine& engine) const {
  if (group < 0 || group >= GroupCount()) return 0;
  const LightFlareGroup& flares = groups_[static_cast<size_t>(group)];
  int32_t drawn = 0;
  for (const LightFlare& flare : flares.flares) {
    const Vector3 position = transform.TransformPoint(flare.position);
    const float limit = kVisibleMetresPerSize * flare.size;
    // Squared lengths spare a root: size 0.5 gives a limit of 500 m, compared as 250000. The
    // negated test also drops a flare whose distance is not a number.
    if (!((position - camera).SquaredSize() <= limit * limit)) continue;
    // The object's transform may scale, so the beam is brought back to unit length; otherwise the
    // back offset and the axes would scale with it.
    Vector3 direction = transform.TransformDirection(flare.direction);
    const float length = direction.Size();
    if (!(length > 0.0f)) continue;
    direction = direction * (1.0f / length);
    EngineFlare drawing;
    drawing.texture = texture;
    drawing.centre = position - direction * kBackOffset;
    FlareAxes(direction, flare.size, drawing.axisU, drawing.axisV);
    drawing.groupValues[0] = flares.values[0];
    drawing.groupValues[1] = flares.values[1];
    drawing.callerValue = callerValue;
    engine.DrawFlare(drawing);
    ++drawn;
  }
  return drawn;
}
