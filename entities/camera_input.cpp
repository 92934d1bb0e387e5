/*
 * Gives cameras the installed reader without owning it; the installer keeps it alive until it is
 * replaced.
 */
#include "entities/camera_input.h"

namespace {

CameraInput& StandIn() {
  static CameraInput none;
  return none;
}

CameraInput* installed = nullptr;

}  // namespace

CameraInput& CurrentCameraInput() {
  return installed != nullptr ? *installed : StandIn();
}

void InstallCameraInput(CameraInput* input) {
  installed = input;
}
