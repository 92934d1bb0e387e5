/*
 * Keeps one process-wide pointer per interface and gives callers a reference to the installed
 * object, or to a function-local static one while the pointer is null.
 */
#include "input/input_world.h"

#include "input/head_pose_client.h"

namespace {

// Borrowed, never deleted here: an installed object must outlive its installation.
const InputWorld* gInputWorld = nullptr;
HeadPoseClients* gHeadPoseClients = nullptr;

}  // namespace

const InputWorld& TheInputWorld() {
  static const InputWorld standIn;
  return gInputWorld != nullptr ? *gInputWorld : standIn;
}

const InputWorld* InstallInputWorld(const InputWorld* world) {
  const InputWorld* const previous = gInputWorld;
  gInputWorld = world;
  return previous;
}

HeadPoseClients& TheHeadPoseClients() {
  static HeadPoseClients notPresent;
  return gHeadPoseClients != nullptr ? *gHeadPoseClients : notPresent;
}

HeadPoseClients* InstallHeadPoseClients(HeadPoseClients* clients) {
  HeadPoseClients* const previous = gHeadPoseClients;
  gHeadPoseClients = clients;
  return previous;
}
