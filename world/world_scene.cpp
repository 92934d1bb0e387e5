#include "world/world_scene.h"

namespace {

WorldScene* installedScene = nullptr;

}  // namespace

WorldScene& TheWorldScene() {
  static WorldScene none;
  return installedScene != nullptr ? *installedScene : none;
}

WorldScene* InstallWorldScene(WorldScene* scene) {
  WorldScene* const previous = installedScene;
  installedScene = scene;
  return previous;
}
