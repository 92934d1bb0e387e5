/*
 * Builds the scene for object action tests and takes its global parts down again. The constructor
 * parses the action text, fills the action tables, places crate and soldier, then installs the
 * request world; the destructor undoes what outlives the fixture: the script variable, the
 * installed world, the tables and the log setting.
 */
#include "tests/world/crate_world_fixture.h"

#include <memory>

#include "banks/streams/input_stream.h"
#include "banks/streams/preprocessed_stream.h"
#include "core/diagnostics.h"
#include "exprscript/game_state.h"
#include "objects/object_actions.h"
#include "world/camera_objects.h"

namespace vorn::test {

CrateWorldTest::CrateWorldTest(const std::string& actions) : silenced_(LogsSilenced()) {
  SetLogsSilenced(true);
  QIPreprocessedStream in(
      std::make_unique<QIStrStream>(actions.data(), static_cast<int32_t>(actions.size())));
  // An EXPECT, as the fatal ASSERT macros return from the function and cannot be used in a
  // constructor.
  EXPECT_EQ(config_.ParseStream(in), LSOK);
  LoadObjectActionTables(config_, nullptr);
  model_->boundingSphere = 1.0f;
  model_->name = "props\\crate.p3d";
  crate_ = new Entity(model_.Get(), nullptr, CreationRecord{});
  crate_->SetTransform(At(Vector3(12, 2, 20)));
  seams_.network.objects.emplace_back(crateId_, crate_.Get());
  soldier_->SetTransform(At(Vector3(10, 2, 20)));
  world_.CameraObjects().SetPlayerCameraObject(7, soldier_.Get());
  previous_ = InstallObjectActionRequestWorld(&requestWorld_);
  // Starts at a number so that the scripts can add to it and Opened can read a scalar.
  GlobalGameState().VarSet("crateOpened", GameValue(0.0f), false, false, nullptr);
}

CrateWorldTest::~CrateWorldTest() {
  GlobalGameState().VarSet("crateOpened", GameValue(), false, false, nullptr);
  // Must happen in the destructor's body: requestWorld_ is a member and dies right after it, which
  // would leave the installed pointer dangling.
  InstallObjectActionRequestWorld(previous_);
  seams_.network.objects.clear();
  TheObjectActions().Clear();
  TheSurfaceActions().Clear();
  SetLogsSilenced(silenced_);
}

Matrix4 CrateWorldTest::At(const Vector3& position) {
  Matrix4 transform;
  transform.SetIdentity();
  transform.SetTranslation(position);
  return transform;
}

float CrateWorldTest::Opened() const {
  return GlobalGameState().VarGet("crateOpened", false, nullptr).GetScalar();
}

}  // namespace vorn::test
