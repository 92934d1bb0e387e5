// Script cameras: the holder's two parameter sets, its commands and
// archive; the scripted camera's commits (the cut of a far jump, the
// inertial profile, the prepared set and the preload), its target blend,
// its zoom by the target's distance and its archive.

#include "entities/camera_holder.h"

#include <gtest/gtest.h>

#include "entities/camera_construct.h"
#include "entities/camera_vehicle.h"
#include "entities/entity_creation.h"
#include "tests/entities/entity_support.h"

namespace entities_test {
namespace {

// A holder with no commit of its own, as a bird is.
class BirdHolder final : public CameraHolder {
 public:
  using CameraHolder::CameraHolder;
};

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A type of a simulation word, without configuration.
class SimulationType final : public EntityType {
 public:
  // The null entry means the type has no class to read, so the simulation name is the one thing it
  // can be told apart by.
  explicit SimulationType(const char* simulation) : EntityType(ParamEntryPtr(), 0), simulation_(simulation) {}
  const RString& GetSimulationName() const override { return simulation_; }

 private:
  RString simulation_;
};

class CameraHolderTest : public EntityTest {
 protected:
  // The clock moves before the step because commits are timed by the game clock as well as by the
  // step's length. Both come from the same milliseconds, so 1500 gives a step of 1.5 s.
  void Advance(int64_t milliseconds, CameraHolder& camera) {
    world_.gameTime = world_.gameTime.AddMilliseconds(milliseconds);
    camera.Simulate(milliseconds / 1000.0f, 0);
  }
  // The camera is placed with a plain move and no commit, so each test starts with nothing
  // pending.
  Ref<CameraVehicle> PlacedCamera(const Vector3& at) {
    Ref<CameraVehicle> camera(new CameraVehicle(type_.Get()));
    Matrix4 transform = kIdentityMatrix4;
    transform.position = at;
    camera->Move(transform);
    return camera;
  }
  Ref<CountedType> type_{new CountedType};
};

TEST_F(CameraHolderTest, TheModeCommandsAreKnownInAnyCaseByEveryHolder) {
  const Ref<BirdHolder> bird(new BirdHolder(type_.Get()));
  EXPECT_TRUE(bird->MouseMoveDisabled()) << "a new holder starts with mouse movement disabled";
  struct Case {
    const char* text;
    bool known;
    bool manual;
    bool comfy;
    bool mouseMoveDisabled;
  };
  // The rows run in order on one holder, so each expected state includes what the rows before it
  // left. "mouse move on" still shows manual and comfy set, and the three unknown texts must leave
  // all the flags as "comfy off" left them.
  const Case cases[] = {
      {"MaNuAl On", true, true, false, true},
      {"comfy ON", true, true, true, true},
      {"mouse move on", true, true, true, false},
      {"Mouse Move Off", true, true, true, true},
      {"manual off", true, false, true, true},
      {"comfy off", true, false, false, true},
      {"manual", false, false, false, true},
      {"inertia on", false, false, false, true},
      {"", false, false, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bird->Command(c.text), c.known) << c.text;
    EXPECT_EQ(bird->Manual(), c.manual) << c.text;
    EXPECT_EQ(bird->Comfy(), c.comfy) << c.text;
    EXPECT_EQ(bird->MouseMoveDisabled(), c.mouseMoveDisabled) << c.text;
  }
  // A null text is answered like an unknown command.
  EXPECT_FALSE(bird->Command(nullptr));

  const Ref<CameraVehicle> camera(new CameraVehicle(type_.Get()));
  EXPECT_TRUE(camera->Command("INERTIA ON"));
  EXPECT_TRUE(camera->Inertia());
  EXPECT_TRUE(camera->Command("manual on"))
      << "the scripted camera passes the holder's commands on";
  EXPECT_TRUE(camera->Manual());
}

TEST_F(CameraHolderTest, SettersFillTheLiveSetWithTheirFlagsAndAPreparedFovFixesTheLiveRange) {
  const Ref<BirdHolder> bird(new BirdHolder(type_.Get()));
  // This is a reference to the live set, so the checks further down see what later setters write
  // without fetching it again.
  const CameraHolder::Pars& live = bird->SetParameters();
  EXPECT_FLOAT_EQ(live.fov, 0.7f);
  EXPECT_FLOAT_EQ(live.fovMin, 1.5f);
  EXPECT_FLOAT_EQ(live.fovMax, 0.07f);

  // A single field of view closes the range to that value: fov, minimum and maximum all become
  // 0.5, and both the fov and the range count as given. The position stays ungiven.
  bird->SetCameraFov(0.5f);
  EXPECT_FLOAT_EQ(live.fov, 0.5f);
  EXPECT_FLOAT_EQ(live.fovMin, 0.5f);
  EXPECT_FLOAT_EQ(live.fovMax, 0.5f);
  EXPECT_TRUE(bird->GivenParameters().fov);
  EXPECT_TRUE(bird->GivenParameters().fovRange);
  EXPECT_FALSE(bird->GivenParameters().position);

  // The prepared set takes the new fov and its flag, but the range that changes is the live one:
  // its minimum goes from 0.5 to 0.3 before any commit of the prepared set.
  bird->PrepareCameraFov(0.3f);
  EXPECT_FLOAT_EQ(bird->PreparedParameters().fov, 0.3f);
  EXPECT_TRUE(bird->PreparedGiven().fov);
  EXPECT_FALSE(bird->PreparedGiven().fovRange);
  EXPECT_FLOAT_EQ(live.fovMin, 0.3f);

  // The bank is set in degrees and kept in radians, so 90 becomes half of pi.
  bird->SetBank(90.0f);
  EXPECT_FLOAT_EQ(bird->Bank(), 1.5707964f);

  // A point this near the origin is no target; a little further is.
  bird->SetCameraTargetPosition({0.5f, 0.2f, 0.1f});
  EXPECT_FALSE(live.target.IsGiven());
  ExpectNear(live.target.Point(), {0.0f, 0.0f, 0.0f});
  // The two points lie about 0.55 and 0.71 from the origin, which puts the limit somewhere between
  // them.
  bird->SetCameraTargetPosition({0.5f, 0.5f, 0.1f});
  EXPECT_TRUE(live.target.IsGiven());
}

TEST_F(CameraHolderTest, AHolderWithoutACommitOfItsOwnIsAlwaysCommittedAndStaysPut) {
  const Ref<BirdHolder> bird(new BirdHolder(type_.Get()));
  bird->SetCameraPosition({5.0f, 5.0f, 5.0f});
  // Three seconds are asked for each time and the clock never moves, yet the holder must already
  // report itself committed and preloaded. Callers waiting on either state are therefore never
  // held up by a holder that has no commit.
  bird->Commit(3.0f);
  bird->CommitPrepared(3.0f);
  bird->PreloadPrepared(3.0f);
  EXPECT_TRUE(bird->IsCommitted());
  EXPECT_TRUE(bird->IsPreloaded());
  EXPECT_EQ(bird->GetTargetObject(), nullptr);
  ExpectNear(bird->GetVisualState().Position(), {0.0f, 0.0f, 0.0f});
}

TEST_F(CameraHolderTest, ACameraWithNothingCommittedStaysWhereItWasPlaced) {
  const Ref<CameraVehicle> camera = PlacedCamera({30.0f, 5.0f, 40.0f});
  Advance(500, *camera);
  ExpectNear(camera->GetVisualState().Position(), {30.0f, 5.0f, 40.0f});
  EXPECT_TRUE(camera->IsCommitted());
}

TEST_F(CameraHolderTest, ACommitMovesLinearlyByTheGameClockAndStopsAtTheDestination) {
  const Ref<CameraVehicle> camera = PlacedCamera({100.0f, 10.0f, 100.0f});
  camera->SetCameraPosition({100.0f, 10.0f, 120.0f});
  camera->Commit(2.0f);
  EXPECT_FALSE(camera->IsCommitted());
  // 20 m in 2 s is 10 m/s, so one second brings z from 100 to 110 and the reported speed is 10
  // along z.
  Advance(1000, *camera);
  ExpectNear(camera->GetVisualState().Position(), {100.0f, 10.0f, 110.0f});
  ExpectNear(camera->CurrentState().Speed(), {0.0f, 0.0f, 10.0f});
  Advance(1000, *camera);
  EXPECT_TRUE(camera->IsCommitted());
  // The move ends exactly at two seconds. The extra step shows that the camera then rests on the
  // goal and that its speed falls back to zero.
  Advance(100, *camera);
  ExpectNear(camera->GetVisualState().Position(), {100.0f, 10.0f, 120.0f});
  ExpectNear(camera->CurrentState().Speed(), {0.0f, 0.0f, 0.0f});
}

TEST_F(CameraHolderTest, OnlyAnInstantJumpOfMoreThanFiveMetresIsACameraCut) {
  struct Case {
    float distance;
    float time;
    int cuts;
  };
  // The first two rows differ only in distance, on either side of the 5 m limit, and the third has
  // the far distance but takes time, which makes it a move and no cut.
  const Case cases[] = {{6.0f, 0.0f, 1}, {4.0f, 0.0f, 0}, {6.0f, 1.0f, 0}};
  for (const Case& c : cases) {
    const Ref<CameraVehicle> camera = PlacedCamera({100.0f, 10.0f, 100.0f});
    // The first commit makes the camera's own place the committed position, so the jump below is
    // measured from there. The counter is cleared after it, so that only the second commit is
    // counted.
    camera->SetCameraPosition({100.0f, 10.0f, 100.0f});
    camera->Commit(0.0f);
    world_.cameraCuts = 0;
    camera->SetCameraPosition({100.0f + c.distance, 10.0f, 100.0f});
    camera->Commit(c.time);
    EXPECT_EQ(world_.cameraCuts, c.cuts) << c.distance << " m in " << c.time << " s";
    // The timed row is left out because no step has run, so its camera has not reached the goal
    // yet.
    if (c.time == 0.0f) {
      ExpectNear(camera->GetVisualState().Position(), {100.0f + c.distance, 10.0f, 100.0f});
    }
  }
}

TEST_F(CameraHolderTest, AnInertialMoveSpeedsUpForHalfItsTimeAndBrakesForTheOtherHalf) {
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->Command("inertia on");
  camera->SetCameraPosition({10.0f, 5.0f, 0.0f});
  camera->Commit(4.0f);
  // The first half covers 5 m in 2 s. From 5 = a * 2 * 2 / 2 the acceleration is 2.5, and it lasts
  // half the commit time.
  EXPECT_FLOAT_EQ(camera->Accel(), 2.5f);
  EXPECT_FLOAT_EQ(camera->AccelTime(), 2.0f);
  // 1 s in: a t^2 / 2 = 1.25 m done; half way at 2 s; 8.75 m at 3 s.
  const float expected[] = {1.25f, 5.0f, 8.75f, 10.0f};
  // Each pass adds one more second to the same move, so the values are positions after 1, 2, 3 and
  // 4 s.
  for (float x : expected) {
    Advance(1000, *camera);
    EXPECT_NEAR(camera->GetVisualState().Position().x, x, 1e-2f);
  }
  EXPECT_TRUE(camera->IsCommitted());
}

TEST_F(CameraHolderTest, APreloadWaitsAtMostThirtySecondsAndACommitOfThePreparedSetShortensIt) {
  // Zero, a negative time and one above the limit all end up as the same thirty seconds.
  for (float asked : {0.0f, 45.0f, -1.0f}) {
    const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
    camera->PrepareCameraPosition({0.0f, 5.0f, 300.0f});
    camera->PreloadPrepared(asked);
    EXPECT_EQ(camera->PreloadTimeout(), world_.gameTime.AddSeconds(30.0f)) << asked;
    EXPECT_FALSE(camera->IsPreloaded());
  }
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->PrepareCameraPosition({0.0f, 5.0f, 300.0f});
  camera->PrepareCameraFov(0.4f);
  // Twenty seconds is under the limit. The world is asked to preload from the simulation step, so
  // the request is recorded only after the step below.
  camera->PreloadPrepared(20.0f);
  Advance(100, *camera);
  // The next check reads the last element, so an empty list has to end the test here.
  ASSERT_FALSE(world_.preloads.empty());
  ExpectNear(world_.preloads.back(), {0.0f, 5.0f, 300.0f});
  EXPECT_FALSE(camera->IsPreloaded());

  // Of the 20 s only 0.1 s has passed, but the commit sets the time-out anew to five seconds from
  // now. It also moves the prepared position into the live set and clears its given flag.
  camera->CommitPrepared(5.0f);
  EXPECT_EQ(camera->PreloadTimeout(), world_.gameTime.AddSeconds(5.0f));
  EXPECT_FALSE(camera->PreparedGiven().position) << "the prepared items became the live ones";
  ExpectNear(camera->MovePosition(), {0.0f, 5.0f, 300.0f});
  // The camera learns that the world is ready in its next step, so the flag has to be set before
  // the clock moves.
  world_.preloadReady = true;
  Advance(100, *camera);
  EXPECT_TRUE(camera->IsPreloaded());
  world_.preloadReady = false;
  world_.preloads.clear();
  // This brings the time to 5.1 s after the commit, just past the time-out. The world now answers
  // not ready, so the state that stays true cannot come from asking it again.
  Advance(5000, *camera);
  EXPECT_TRUE(world_.preloads.empty()) << "no preload step after the time-out";
  EXPECT_TRUE(camera->IsPreloaded());
}

TEST_F(CameraHolderTest, TheFieldOfViewIsTenOverTheTargetDistanceWithinTheRange) {
  struct Case {
    float distance;
    float fov;
  };
  // 10 / 50 gives 0.2, inside the range. 10 / 10 gives 1, cut down to the maximum 0.5, and 10 /
  // 500 gives 0.02, raised to the minimum 0.1.
  const Case cases[] = {{50.0f, 0.2f}, {10.0f, 0.5f}, {500.0f, 0.1f}};
  for (const Case& c : cases) {
    const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
    camera->SetCameraFovRange(0.1f, 0.5f);
    camera->Commit(0.0f);
    // The target is set after the commit and no second commit follows, so the zoom and the turn
    // below show that setting it is enough here.
    camera->SetCameraTargetPosition({c.distance, 5.0f, 0.0f});
    EXPECT_FLOAT_EQ(camera->GetCameraFOV(), c.fov) << c.distance;
    // The camera turned to the target.
    ExpectNear(camera->GetVisualState().Transform().orientation.Direction(), {1.0f, 0.0f, 0.0f});
  }
  // An inverted range: its maximum wins.
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  // 10 / 1000 gives 0.01, which the minimum would raise to 0.6. The maximum is applied last and
  // brings it to 0.3; the other order would give 0.6.
  camera->SetCameraFovRange(0.6f, 0.3f);
  camera->Commit(0.0f);
  camera->SetCameraTargetPosition({1000.0f, 5.0f, 0.0f});
  EXPECT_FLOAT_EQ(camera->GetCameraFOV(), 0.3f);
}

TEST_F(CameraHolderTest, AnInstantFovRangeJumpEmptiesTheDrawListsAndASlowOneBlends) {
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->SetCameraFovRange(0.2f, 0.6f);
  camera->Commit(0.0f);
  EXPECT_EQ(world_.drawClears, 1);
  EXPECT_FLOAT_EQ(camera->MinFov(), 0.2f);
  camera->SetCameraFovRange(0.205f, 0.6f);
  camera->Commit(0.0f);
  EXPECT_EQ(world_.drawClears, 1) << "a change of no more than 0.01 is no jump";

  // Half way through the two seconds the minimum is between 0.205 and 0.405, which is 0.305, and
  // the maximum between 0.6 and 0.2, which is 0.4. Starting from 0.205 shows that the small change
  // before was taken over, although it emptied no list.
  camera->SetCameraFovRange(0.405f, 0.2f);
  camera->Commit(2.0f);
  Advance(1000, *camera);
  EXPECT_NEAR(camera->MinFov(), 0.305f, 1e-4f);
  EXPECT_NEAR(camera->MaxFov(), 0.4f, 1e-4f);
  Advance(1000, *camera);
  EXPECT_FLOAT_EQ(camera->MinFov(), 0.405f);
  EXPECT_EQ(world_.drawClears, 1);
}

TEST_F(CameraHolderTest, ANewTargetIsBlendedFromTheOldOneOverTheCommitTime) {
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->SetCameraTargetObject(nullptr);
  const Ref<ProbeEntity> first(new ProbeEntity(type_.Get()));
  const Ref<ProbeEntity> second(new ProbeEntity(type_.Get()));
  // Seen from the camera the two targets are 10 m away along +z and +x. The half-way direction is
  // then (0.5, 0, 0.5), and 10 m of it from (0, 5, 0) gives the point (5, 5, 5).
  Matrix4 at = kIdentityMatrix4;
  at.position = {0.0f, 5.0f, 10.0f};
  first->Move(at);
  at.position = {10.0f, 5.0f, 0.0f};
  second->Move(at);
  camera->SetCameraTargetObject(first.Get());
  camera->Commit(0.0f);
  EXPECT_EQ(camera->GetTargetObject(), first.Get());
  ExpectNear(camera->CurrentTargetPoint(), {0.0f, 5.0f, 10.0f});

  camera->SetCameraTargetObject(second.Get());
  camera->Commit(2.0f);
  // Only the clock moves here, with no simulation step: the target point is worked out from the
  // game time whenever it is asked for.
  world_.gameTime = world_.gameTime.AddMilliseconds(1000);
  // Half way: the unit directions averaged (not made unit again) times
  // the lengths averaged.
  ExpectNear(camera->CurrentTargetPoint(), {5.0f, 5.0f, 5.0f});
  world_.gameTime = world_.gameTime.AddMilliseconds(1000);
  ExpectNear(camera->CurrentTargetPoint(), {10.0f, 5.0f, 0.0f});

  // A reset looks 100 km ahead, with no blend from the old target.
  camera->ResetTarget();
  // The tolerance below is a whole metre because floats near 100,000 are about 0.008 apart, too
  // coarse for the usual 0.001.
  const Matrix4& view = camera->GetVisualState().Transform();
  ExpectNear(camera->CurrentTargetPoint(), view.position + view.orientation.Direction() * 100000.0f,
             1.0f);
}

TEST_F(CameraHolderTest, ALongFrameNeverCarriesABlendPastItsGoal) {
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->SetCameraPosition({0.0f, 5.0f, 20.0f});
  camera->SetCameraFocus(20.0f, 0.0f);
  camera->Commit(2.0f);
  // One step covers three quarters of the commit, so z must be 15 of 20. Distance and blur are
  // held only to their goals, which a blend that counted the long step too far would cross.
  Advance(1500, *camera);
  EXPECT_NEAR(camera->GetVisualState().Position().z, 15.0f, 1e-3f);
  float distance = 0.0f;
  float blur = 0.0f;
  camera->GetCameraFocus(distance, blur);
  EXPECT_LE(distance, 20.0f);
  EXPECT_GE(blur, 0.0f);
}

TEST_F(CameraHolderTest, TheFocusBlendsToTheCommittedOneAndANegativeDistanceAsksTheWorld) {
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->SetCameraFocus(20.0f, 0.0f);
  camera->Commit(2.0f);
  Advance(1000, *camera);
  float distance = 0.0f;
  float blur = 0.0f;
  camera->GetCameraFocus(distance, blur);
  EXPECT_NEAR(distance, 9.5f, 1e-3f) << "from -1 half way to 20";
  EXPECT_NEAR(blur, 0.5f, 1e-3f);
  // The blend ends exactly here. The further 10 ms check that the goal values then hold without
  // drifting.
  Advance(1000, *camera);
  Advance(10, *camera);
  camera->GetCameraFocus(distance, blur);
  EXPECT_FLOAT_EQ(distance, 20.0f);
  EXPECT_FLOAT_EQ(blur, 0.0f);

  // An instant commit needs no step: the focus is read straight after it. The negative distance is
  // not returned as it is but replaced by the world's 100.
  camera->SetCameraFocus(-1.0f, 1.0f);
  camera->Commit(0.0f);
  camera->GetCameraFocus(distance, blur);
  EXPECT_FLOAT_EQ(distance, 100.0f) << "the World's automatic focus";
}

// Thirty days are 2,592,000,000 ms, above the 2,147,483,647 a signed 32-bit number can hold. The
// factor 30 is made 64-bit so that the product does not overflow while it is computed.
TEST_F(CameraHolderTest, NothingCommittedStaysUncommittedOnAServerThatHasRunForAMonth) {
  // Beyond 2^31 ms of game time a 32-bit "never" would have passed.
  world_.gameTime = Time(int64_t{30} * 24 * 3600 * 1000);
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  Advance(100, *camera);
  float distance = 0.0f;
  float blur = 0.0f;
  camera->GetCameraFocus(distance, blur);
  EXPECT_FLOAT_EQ(distance, 100.0f) << "still the automatic focus";
  EXPECT_FLOAT_EQ(blur, 1.0f);
  EXPECT_TRUE(camera->IsCommitted());
}

TEST_F(CameraHolderTest, ManualModeStopsTheCommittedMove) {
  const Ref<CameraVehicle> camera = PlacedCamera({0.0f, 5.0f, 0.0f});
  camera->SetCameraPosition({0.0f, 5.0f, 20.0f});
  camera->Commit(2.0f);
  // The mode changes after the commit, so a move already under way must stop too, not just later
  // ones.
  camera->Command("manual on");
  Advance(1000, *camera);
  ExpectNear(camera->GetVisualState().Position(), {0.0f, 5.0f, 0.0f});
}

TEST_F(CameraHolderTest, TheScriptedCameraKeepsItsCommitsAndBothTargetsThroughItsArchive) {
  const Ref<CameraVehicle> saved = PlacedCamera({0.0f, 5.0f, 0.0f});
  saved->Command("inertia on");
  saved->SetCameraFov(0.4f);
  saved->SetCameraTargetPosition({30.0f, 5.0f, 0.0f});
  saved->SetCameraTargetObject(nullptr);
  // This instant commit puts the fov and the target in force. The position and direction set below
  // belong to a second commit, still under way when the camera is saved.
  saved->Commit(0.0f);
  saved->SetCameraPosition({0.0f, 5.0f, 40.0f});
  saved->SetCameraDirection({1.0f, 0.0f, 0.0f});
  saved->Commit(4.0f);
  saved->PrepareCameraPosition({7.0f, 8.0f, 9.0f});
  // Manual mode is switched on last so that the archive has to carry it. It is switched off again
  // after loading, since the rest of the move would not run in manual mode.
  saved->Command("manual on");

  ParamArchiveSave archive(1);
  ASSERT_EQ(saved->Serialize(archive), LSOK);
  const Ref<CameraVehicle> loaded(new CameraVehicle(type_.Get()));
  ASSERT_EQ(LoadBack(SavedRoot(archive), *loaded), LSOK);
  EXPECT_TRUE(loaded->Inertia());
  EXPECT_TRUE(loaded->Manual());
  loaded->Command("manual off");
  ExpectNear(loaded->MovePosition(), {0.0f, 5.0f, 40.0f});
  EXPECT_FLOAT_EQ(loaded->Accel(), saved->Accel());
  EXPECT_FLOAT_EQ(loaded->AccelTime(), saved->AccelTime());
  EXPECT_FLOAT_EQ(loaded->MinFov(), 0.4f);
  EXPECT_FALSE(loaded->IsCommitted());
  ExpectNear(loaded->PreparedParameters().position, {7.0f, 8.0f, 9.0f});
  EXPECT_TRUE(loaded->PreparedGiven().position);
  ExpectNear(loaded->SetParameters().direction, {1.0f, 0.0f, 0.0f});

  // The load runs the rest of the move as the saved camera would.
  for (int i = 0; i < 4; ++i) Advance(1000, *loaded);
  EXPECT_TRUE(loaded->IsCommitted());
  ExpectNear(loaded->GetVisualState().Position(), {0.0f, 5.0f, 40.0f});
  ExpectNear(loaded->GetVisualState().Transform().orientation.Direction(), {1.0f, 0.0f, 0.0f});
}

TEST_F(CameraHolderTest, TheCameraSimulationsMakeTheirHoldersAndTheClassTestFindsThem) {
  const Ref<SimulationType> cameraType(new SimulationType("Camera"));
  const Ref<SimulationType> constructType(new SimulationType("camconstruct"));
  Object* made = nullptr;
  ASSERT_TRUE(PlainCreationRows().Create(*cameraType, false, CreationRecord{}, made));
  const Ref<Object> vehicle(made);
  ASSERT_TRUE(PlainCreationRows().Create(*constructType, false, CreationRecord{}, made));
  // The creator hands back a raw pointer through the shared variable, so each result is taken into
  // its own reference before the next creation overwrites it.
  const Ref<Object> construct(made);
  const Ref<ProbeEntity> other(new ProbeEntity(type_.Get()));

  ASSERT_NE(AsCameraHolder(vehicle.Get()), nullptr);
  EXPECT_NE(AsCameraHolder(vehicle.Get())->AsScriptedCamera(), nullptr);
  EXPECT_EQ(AsCameraHolder(vehicle.Get())->AsConstructionCamera(), nullptr);
  ASSERT_NE(AsCameraHolder(construct.Get()), nullptr);
  EXPECT_NE(AsCameraHolder(construct.Get())->AsConstructionCamera(), nullptr);
  EXPECT_TRUE(AsCameraHolder(construct.Get())->Manual()) << "the construction camera starts manual";
  // An ordinary entity and a null pointer both give null, so a caller can pass on whatever object
  // it has and check only the result.
  EXPECT_EQ(AsCameraHolder(other.Get()), nullptr);
  EXPECT_EQ(AsCameraHolder(nullptr), nullptr);
}

}  // namespace
}  // namespace entities_test
