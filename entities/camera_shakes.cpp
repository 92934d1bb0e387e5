#include "entities/camera_shakes.h"

namespace camera_shakes {
namespace {

CameraShakes standInShakes;
CameraShakes* installedShakes = nullptr;

}  // namespace
}  // namespace camera_shakes

CameraShakes& TheCameraShakes() {
  namespace here = camera_shakes;
  return here::installedShakes != nullptr ? *here::installedShakes : here::standInShakes;
}

CameraShakes* InstallCameraShakes(CameraShakes* shakes) {
  CameraShakes* const previous = camera_shakes::installedShakes;
  camera_shakes::installedShakes = shakes;
  return previous;
}
