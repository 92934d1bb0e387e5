/*
 * Gives ambient life the scene camera's position, or UnsetAmbientCamera() when the scene has none.
 */
#include "core/math/matrix4.h"
#include "world/amb_life.h"
#include "world/world.h"
#include "world/world_scene.h"

Vector3 World::AmbientCamera() const {
  Matrix4 camera;
  return TheWorldScene().CameraTransform(camera) ? camera.position : UnsetAmbientCamera();
}
