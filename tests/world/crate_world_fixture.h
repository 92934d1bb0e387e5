#pragma once
// A running World with player 7's soldier at (10, 2, 20) and a crate, 1 m
// round, at (12, 2, 20) whose model "props\crate.p3d" offers the object
// actions of the configuration text the test gives; the crate is the
// World's network object crateId_, and the scripts' "crateOpened" counts
// what its statements add.

#include <gtest/gtest.h>

#include <string>

#include "config/param_file.h"
#include "core/math/matrix4.h"
#include "entities/entity.h"
#include "models/lod_shape.h"
#include "network/messages/network_id.h"
#include "tests/world/world_fixture.h"
#include "world/world.h"
#include "world/world_object_actions.h"

namespace vorn::test {

class CrateWorldTest : public testing::Test {
 protected:
  explicit CrateWorldTest(const std::string& actions);
  ~CrateWorldTest() override;

  static Matrix4 At(const Vector3& position);
  float Opened() const;

  bool silenced_;
  WorldSeams seams_;
  World world_{nullptr, false, &seams_.clock};
  ParamFile config_;
  Ref<LODShape> model_{new LODShape};
  Ref<Entity> crate_;
  Ref<Entity> soldier_{new Entity(nullptr, nullptr, CreationRecord{})};
  const NetworkId crateId_{3, 41};
  WorldObjectActionRequests requestWorld_;
  const ObjectActionRequestWorld* previous_ = nullptr;
};

}  // namespace vorn::test
