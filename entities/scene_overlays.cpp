/*
 * Keeps the one current overlays pointer, which starts at a built-in default object and never
 * becomes null, so callers need no check.
 */
#include "entities/scene_overlays.h"

namespace scene_overlays {
namespace {

SceneOverlays gNoOverlays;
SceneOverlays* gOverlays = &gNoOverlays;

}  // namespace
}  // namespace scene_overlays

SceneOverlays& TheSceneOverlays() {
  return *scene_overlays::gOverlays;
}

SceneOverlays* InstallSceneOverlays(SceneOverlays* overlays) {
  SceneOverlays* const previous = scene_overlays::gOverlays;
  scene_overlays::gOverlays = overlays != nullptr ? overlays : &scene_overlays::gNoOverlays;
  // The default is reported as null, which restores it when passed back.
  return previous == &scene_overlays::gNoOverlays ? nullptr : previous;
}
