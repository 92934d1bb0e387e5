/*
 * Connects an entity's obstacle to its carver in the path-graph world. Update, IsCarved, Collected
 * and the destructor all reach the carver through Carver(), which gives null once the world's
 * serial differs from the one stored at construction. They then do nothing, and IsCarved answers
 * false.
 */
#include "navmesh/world_link/world_navmesh_obstacles.h"

#include "navmesh/path_graph_carver.h"
#include "navmesh/path_graph_world.h"
#include "navmesh/world_link/world_navigation_impl.h"

// The axes are transformed as directions, so the translation enters only through the position.
zrn::Transform3x4 PathGraphTransformOf(const Matrix4& transform) {
  return zrn::Transform3x4{{transform.TransformDirection(Vector3(1, 0, 0)), transform.TransformDirection(Vector3(0, 1, 0)),
                            transform.TransformDirection(Vector3(0, 0, 1))},
                           transform.position};
}

// The serial is read here, so the carver must belong to the navigation's current world.
CarverObstacle::CarverObstacle(PathGraphWorldNavigation& navigation, zrn::PathGraphCarver& carver)
    : navigation_(navigation), worldSerial_(navigation.PathGraphWorldSerial()), carver_(&carver) {}

CarverObstacle::~CarverObstacle() {
  if (zrn::PathGraphCarver* const carver = Carver()) navigation_.PathGraphWorld()->DestroyCarver(carver);
}

zrn::PathGraphCarver* CarverObstacle::Carver() const {
  // A new path-graph world took the old one's carvers with it.
  if (navigation_.PathGraphWorld() == nullptr || navigation_.PathGraphWorldSerial() != worldSerial_) return nullptr;
  return carver_;
}

void CarverObstacle::Update(const Matrix4& transform, float deltaT) {
  if (zrn::PathGraphCarver* const carver = Carver()) carver->Update(PathGraphTransformOf(transform), deltaT);
}

bool CarverObstacle::IsCarved() const {
  const zrn::PathGraphCarver* const carver = Carver();
  return carver != nullptr && carver->IsCarved();
}

void CarverObstacle::Collected(const Vector3& position) {
  if (zrn::PathGraphCarver* const carver = Carver()) carver->SetLastCarvedPosition(position);
}
