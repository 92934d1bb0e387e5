// Script cameras: the two parameter sets and what a commit takes of them,
// the commit's move by the game clock with and without inertia, the
// commands each kind knows, and the base holder's answers without a commit
// of its own (the bird's case).

#include "entities/camera_holder.h"

#include <gtest/gtest.h>

#include "entities/entity_creation.h"
#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

// A holder with no commit of its own, as a bird is.
class BirdHolder final : public CameraHolder {
 public:
  using CameraHolder::CameraHolder;
};

void ExpectNear(const Vector3& actual, const Vector3& expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3f);
  EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  EXPECT_NEAR(actual.z, expected.z, 1e-3f);
}

// A type of a simulation word, without configuration.
class SimulationType final : public EntityType {
 public:
  explicit SimulationType(const char* simulation) : EntityType(ParamEntryPtr(), 0), simulation_(simulation) {}
  const RString& GetSimulationName() const override { return simulation_; }

 private:
  RString simulation_;
};

class CameraHolderTest : public EntityTest {
 protected:
  void Advance(int64_t milliseconds, CameraHolder& camera) {
    world_.gameTime = world_.gameTime.AddMilliseconds(milliseconds);
    camera.Simulate(milliseconds / 1000.0f, 0);
  }
  Ref<CountedType> type_{new CountedType};
};

TEST_F(CameraHolderTest, ACommitMovesTheCameraToTheSetPositionOverItsTimeByTheGameClock) {
  const Ref<CameraVehicle> camera(new CameraVehicle(type_.Get()));
  camera->SetCameraPosition({100.0f, 10.0f, 200.0f});
  // Nothing moves before the commit.
  Advance(500, *camera);
  ExpectNear(camera->GetVisualState().Position(), {0.0f, 0.0f, 0.0f});
  EXPECT_TRUE(camera->IsCommitted());

  camera->Commit(2.0f);
  EXPECT_FALSE(camera->IsCommitted());
  Advance(1000, *camera);
  ExpectNear(camera->GetVisualState().Position(), {50.0f, 5.0f, 100.0f});
  EXPECT_FALSE(camera->IsCommitted());
  Advance(1000, *camera);
  ExpectNear(camera->GetVisualState().Position(), {100.0f, 10.0f, 200.0f});
  EXPECT_TRUE(camera->IsCommitted());

  // The clock passing the end before the camera's own step: committed, and
  // standing at the target.
  camera->SetCameraPosition({120.0f, 10.0f, 200.0f});
  camera->Commit(1.0f);
  world_.gameTime = world_.gameTime.AddMilliseconds(1500);
  EXPECT_TRUE(camera->IsCommitted());
  ExpectNear(camera->GetVisualState().Position(), {120.0f, 10.0f, 200.0f});
  camera->SetCameraPosition({100.0f, 10.0f, 200.0f});
  camera->Commit(0.0f);

  // A commit of 0 is there at once; only the items changed since move.
  camera->SetCameraFov(0.3f);
  camera->Commit(0.0f);
  EXPECT_TRUE(camera->IsCommitted());
  EXPECT_FLOAT_EQ(camera->View().fov, 0.3f);
  ExpectNear(camera->View().position, {100.0f, 10.0f, 200.0f});
}

TEST_F(CameraHolderTest, InertiaEasesTheMoveAndACommitOverARunningOneStartsWhereTheCameraIs) {
  const Ref<CameraVehicle> camera(new CameraVehicle(type_.Get()));
  EXPECT_TRUE(camera->Command("INERTIA ON"));
  EXPECT_TRUE(camera->Inertia());
  camera->SetCameraPosition({40.0f, 0.0f, 0.0f});
  camera->Commit(4.0f);
  Advance(1000, *camera);
  // A quarter of the time eased is 5/32 of the way, not a quarter.
  EXPECT_NEAR(camera->View().position.x, 40.0f * 5.0f / 32.0f, 1e-3f);

  EXPECT_TRUE(camera->Command("inertia off"));
  const float reached = camera->View().position.x;
  camera->SetCameraPosition({reached, 0.0f, 10.0f});
  camera->Commit(1.0f);
  Advance(500, *camera);
  ExpectNear(camera->View().position, {reached, 0.0f, 5.0f});
}

TEST_F(CameraHolderTest, ACommitOfThePreparedSetTakesItsItemsAndLeavesTheSetOnesForTheNext) {
  const Ref<CameraVehicle> camera(new CameraVehicle(type_.Get()));
  camera->PrepareCameraPosition({0.0f, 0.0f, 30.0f});
  camera->PrepareCameraFov(25.0f);
  EXPECT_FLOAT_EQ(camera->PreparedParameters().fovMin, 25.0f);
  camera->CommitPrepared(0.0f);
  ExpectNear(camera->View().position, {0.0f, 0.0f, 30.0f});
  EXPECT_FLOAT_EQ(camera->View().fov, 25.0f);
  EXPECT_FLOAT_EQ(camera->SetParameters().fov, 25.0f);
  EXPECT_FALSE(camera->PreparedParameters().positionChanged);
}

TEST_F(CameraHolderTest, ATargetTurnsTheCameraTowardsItAndIsTheTargetLinkOnlyForAnObject) {
  const Ref<CameraVehicle> camera(new CameraVehicle(type_.Get()));
  const Ref<ProbeEntity> looked(new ProbeEntity(type_.Get()));
  Matrix4 placed = kIdentityMatrix4;
  placed.position = {0.0f, 0.0f, 50.0f};
  looked->Move(placed);

  camera->SetCameraTargetPosition({10.0f, 0.0f, 0.0f});
  EXPECT_EQ(camera->TargetObject(), nullptr);
  ExpectNear(camera->TargetPosition(), {10.0f, 0.0f, 0.0f});
  camera->Commit(0.0f);
  ExpectNear(camera->GetVisualState().Transform().orientation.Direction(), {1.0f, 0.0f, 0.0f});

  camera->SetCameraTargetObject(looked.Get());
  EXPECT_EQ(camera->TargetObject(), looked.Get());
  ExpectNear(camera->TargetPosition(), {0.0f, 0.0f, 50.0f});
  camera->Commit(0.0f);
  ExpectNear(camera->GetVisualState().Transform().orientation.Direction(), {0.0f, 0.0f, 1.0f});

  camera->SetCameraTargetObject(nullptr);
  EXPECT_EQ(camera->SetParameters().target.kind, CameraTarget::Kind::kNone);
}

TEST_F(CameraHolderTest, EveryHolderKnowsTheModeCommandsInAnyCaseAndOnlyTheScriptedCameraInertia) {
  const Ref<BirdHolder> bird(new BirdHolder(type_.Get()));
  const Ref<CameraConstruct> construct(new CameraConstruct(type_.Get()));
  const Ref<CameraVehicle> vehicle(new CameraVehicle(type_.Get()));
  for (CameraHolder* holder : {static_cast<CameraHolder*>(bird.Get()), static_cast<CameraHolder*>(construct.Get()),
                               static_cast<CameraHolder*>(vehicle.Get())}) {
    EXPECT_TRUE(holder->Command("MANUAL ON"));
    EXPECT_TRUE(holder->Manual());
    EXPECT_TRUE(holder->Command("Comfy On"));
    EXPECT_TRUE(holder->Command("mouse move on"));
    EXPECT_TRUE(holder->Comfy() && holder->MouseMove());
    EXPECT_TRUE(holder->Command("manual off"));
    EXPECT_FALSE(holder->Manual());
    EXPECT_FALSE(holder->Command("manual"));
    EXPECT_FALSE(holder->Command(""));
  }
  EXPECT_FALSE(bird->Command("inertia on"));
  EXPECT_FALSE(construct->Command("inertia on"));
  EXPECT_FALSE(construct->Inertia());
  EXPECT_TRUE(vehicle->Command("inertia on"));
}

TEST_F(CameraHolderTest, AHolderWithoutACommitIsAlwaysCommittedAndPreloadedAndStaysPut) {
  const Ref<BirdHolder> bird(new BirdHolder(type_.Get()));
  bird->SetCameraPosition({5.0f, 5.0f, 5.0f});
  bird->Commit(3.0f);
  bird->CommitPrepared(3.0f);
  bird->Preload(3.0f);
  EXPECT_TRUE(bird->IsCommitted());
  EXPECT_TRUE(bird->IsPreloaded());
  ExpectNear(bird->GetVisualState().Position(), {0.0f, 0.0f, 0.0f});
  EXPECT_EQ(bird->AsConstructionCamera(), nullptr);
}

TEST_F(CameraHolderTest, TheCameraSimulationsMakeTheirHoldersAndTheClassTestFindsThem) {
  const Ref<SimulationType> cameraType(new SimulationType("Camera"));
  const Ref<SimulationType> constructType(new SimulationType("camconstruct"));
  Object* made = nullptr;
  ASSERT_TRUE(PlainCreationRows().Create(*cameraType, false, CreationRecord{}, made));
  const Ref<Object> vehicle(made);
  ASSERT_TRUE(PlainCreationRows().Create(*constructType, false, CreationRecord{}, made));
  const Ref<Object> construct(made);
  const Ref<ProbeEntity> other(new ProbeEntity(type_.Get()));

  ASSERT_NE(AsCameraHolder(vehicle.Get()), nullptr);
  EXPECT_EQ(AsCameraHolder(vehicle.Get())->AsConstructionCamera(), nullptr);
  EXPECT_TRUE(AsCameraHolder(vehicle.Get())->Command("inertia on"));
  ASSERT_NE(AsCameraHolder(construct.Get()), nullptr);
  EXPECT_NE(AsCameraHolder(construct.Get())->AsConstructionCamera(), nullptr);
  EXPECT_EQ(AsCameraHolder(other.Get()), nullptr);
  EXPECT_EQ(AsCameraHolder(nullptr), nullptr);
  EXPECT_FALSE(Logged("camera"));
}

}  // namespace
}  // namespace entities_test
