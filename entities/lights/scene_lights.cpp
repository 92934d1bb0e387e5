#include "entities/lights/scene_lights.h"

#include <algorithm>

namespace scene_lights {
namespace {

SceneLights& StandIn() {
  static SceneLights standIn;
  return standIn;
}

SceneLights*& Installed() {
  static SceneLights* installed = &StandIn();
  return installed;
}

}  // namespace
}  // namespace scene_lights

void SceneLightList::Add(Light& light) {
  const auto free = std::find_if(links_.begin(), links_.end(), [](const LLink<Light>& link) { return link.IsNull(); });
  if (free != links_.end()) {
    *free = &light;
    return;
  }
  links_.emplace_back(&light);
}

std::vector<Light*> SceneLightList::Alive() const {
  std::vector<Light*> alive;
  for (const LLink<Light>& link : links_) {
    if (Light* const light = link.Get()) alive.push_back(light);
  }
  return alive;
}

SceneLights& TheSceneLights() { return *scene_lights::Installed(); }

SceneLights* InstallSceneLights(SceneLights* lights) {
  SceneLights* const previous = scene_lights::Installed();
  scene_lights::Installed() = lights != nullptr ? lights : &scene_lights::StandIn();
  return previous;
}
