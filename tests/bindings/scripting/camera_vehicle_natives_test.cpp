// The natives of cameras, vehicles, the script World object and model
// levels over recording holders: the field of view a commit applies, the
// bank in radians, the preload time, the orbit target as a tracked link,
// the speedometer's sign, the game clock's date, and indices outside a
// level or a selection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "entities/entity_ai.h"
#include "entities/entity_type_classes.h"
#include "entities/entity_visual_state.h"
#include "bindings/scripting/camera_natives.h"
#include "bindings/scripting/inventory_operations.h"
#include "bindings/scripting/item_vehicle_world_natives.h"
#include "bindings/scripting/native_objects.h"
#include "bindings/scripting/shared_natives.h"
#include "models/named_selection.h"
#include "models/shape.h"
#include "objects/object.h"
#include "tests/bindings/scripting/inventory_fixture.h"
#include "world/game_globals.h"
#include "world/world.h"

namespace game::test {
namespace {

// A committing camera: set values wait for the commit, prepared ones for
// CommitPrepared.
class RecordingCamera final : public CameraOperations {
 public:
  // One set of field-of-view values. The camera keeps three of them, so a test can tell what was
  // set, what was prepared and what the last commit put in force.
  struct Values {
    float fov = 0.7f;
    float fovMin = 0.7f;
    float fovMax = 0.7f;
  };
  void SetFOV(Object&, float fov) override { pending.fov = fov; }
  void SetFOVRange(Object&, float minimum, float maximum) override {
    pending.fovMin = minimum;
    pending.fovMax = maximum;
  }
  void PrepareFOV(Object&, float fov) override { prepared.fov = fov; }
  // Takes the whole pending set and leaves the prepared one alone, which is how a prepared value
  // is seen to wait.
  void Commit(Object&, float seconds) override {
    applied = pending;
    commitTime = seconds;
  }
  void PreloadPrepared(Object&, float seconds) override { preloadTime = seconds; }
  void SetBank(Object&, float bank) override { this->bank = bank; }
  // Keeps the link itself instead of the object's address, so the test can ask again after the
  // object is gone.
  void SetTarget(Object&, const ObjectLink& target) override { this->target = target; }
  void SetOrbitTarget(Object&, const ObjectLink& target) override { orbit = target; }
  Values pending;
  Values prepared;
  Values applied;
  // Negative until the first call, so a commit over 0 seconds can be told from no commit.
  float commitTime = -1.0f;
  float preloadTime = -1.0f;
  float bank = 0.0f;
  ObjectLink target;
  ObjectLink orbit;
};

class FakeVehicles final : public VehicleOperations {
 public:
  // The return value says whether the vehicle is a car; the speed is written in both cases, so a
  // caller must go by the return value.
  bool CarSpeed(Entity&, float& speed) override {
    speed = carSpeed;
    return car;
  }
  // Gives each fluid a fraction of its own, so a gauge that asks for the wrong one is caught:
  // enumerator 0 gives 0.125, 1 gives 0.25, 2 gives 0.375 and 3 gives 0.5.
  float FluidFraction(Entity&, Fluid fluid) override { return 0.125f * (static_cast<float>(fluid) + 1.0f); }
  int32_t EngagedGear(Entity&) override { return 9; }
  bool car = false;
  float carSpeed = 0.0f;
};

class CameraVehicleNatives : public ::testing::Test {
 protected:
  CameraVehicleNatives() {
    InstallCameraOperations(&camera_);
    InstallVehicleOperations(&vehicles_);
  }
  // The holders are installed by address, so they are taken out before the members they point to
  // are destroyed.
  ~CameraVehicleNatives() override {
    InstallCameraOperations(nullptr);
    InstallVehicleOperations(nullptr);
  }
  // Natives receive an array of pointers to their arguments, so the float is passed by address.
  // The result is null because the natives called this way return nothing.
  void CallWithFloat(void (*native)(zrn::Instance*, void**, zrn::Variable*), float value) {
    void* arguments[] = {&value};
    native(cameraObject_.Get(), arguments, nullptr);
  }

  RecordingCamera camera_;
  FakeVehicles vehicles_;
  Ref<Object> cameraObject_{new Object(nullptr, CreationRecord{}, true)};
};

TEST_F(CameraVehicleNatives, TheFieldOfViewReachesTheRangeThatACommitApplies) {
  CallWithFloat(&CameraSetFOV, 0.4f);
  CallWithFloat(&CameraCommit, 0.0f);
  // Setting 0.4 replaces all three defaults of 0.7: the native sets both ends of the range to the
  // same value along with the field of view.
  EXPECT_FLOAT_EQ(camera_.applied.fov, 0.4f);
  EXPECT_FLOAT_EQ(camera_.applied.fovMin, 0.4f);
  EXPECT_FLOAT_EQ(camera_.applied.fovMax, 0.4f);

  // A prepared field of view sets the pending range at once: a plain
  // commit applies it although the prepared value itself waits.
  CallWithFloat(&CameraPrepareFOV, 0.9f);
  EXPECT_FLOAT_EQ(camera_.pending.fovMin, 0.9f);
  EXPECT_FLOAT_EQ(camera_.pending.fovMax, 0.9f);
  EXPECT_FLOAT_EQ(camera_.prepared.fov, 0.9f);
  CallWithFloat(&CameraCommit, 2.0f);
  EXPECT_FLOAT_EQ(camera_.applied.fovMax, 0.9f);
  // Still the 0.4 set earlier: the 0.9 went to the prepared set, which a plain commit does not
  // read.
  EXPECT_FLOAT_EQ(camera_.applied.fov, 0.4f);
  EXPECT_FLOAT_EQ(camera_.commitTime, 2.0f);
}

TEST_F(CameraVehicleNatives, TheBankIsStoredInRadiansAndPreloadsLastAtMostThirtySeconds) {
  CallWithFloat(&CameraSetBank, 180.0f);
  EXPECT_NEAR(camera_.bank, std::numbers::pi_v<float>, 1e-6f);
  struct Case {
    float given;
    float seconds;
  };
  // Zero and negative times give the full thirty seconds, as does 45, which is over the limit.
  // 12.5 passes unchanged, and 30 is the limit itself.
  for (const Case c : {Case{0.0f, 30.0f}, Case{45.0f, 30.0f}, Case{-1.0f, 30.0f},
                       Case{12.5f, 12.5f}, Case{30.0f, 30.0f}}) {
    CallWithFloat(&CameraPreloadPrepared, c.given);
    EXPECT_FLOAT_EQ(camera_.preloadTime, c.seconds) << c.given;
  }
}

TEST_F(CameraVehicleNatives, TheTargetsReadNullOnceTheObjectIsGone) {
  struct Case {
    const char* name;
    void (*native)(zrn::Instance*, void**, zrn::Variable*);
    // A pointer to the member that the native should fill, so one loop body covers both links.
    ObjectLink RecordingCamera::*held;
  };
  for (const Case& c : {Case{"target", &CameraSetTarget, &RecordingCamera::target},
                        Case{"orbit target", &CameraSetOrbitTarget, &RecordingCamera::orbit}}) {
    SCOPED_TRACE(c.name);
    Ref<Object> target(new Object(nullptr, CreationRecord{}, true));
    {
      // The argument lives only for the call, so the checks below depend on the camera's link
      // alone and not on the tracker that was passed in.
      TrackedArgument argument(target.Get());
      void* arguments[] = {argument.Cell()};
      c.native(cameraObject_.Get(), arguments, nullptr);
    }
    EXPECT_EQ((camera_.*c.held).Get(), target.Get());
    // Releases the only counted reference, which destroys the object. A link that counted as a
    // reference would keep it alive, and the next check would fail.
    target.Free();
    EXPECT_EQ((camera_.*c.held).Get(), nullptr);
  }
}

TEST_F(CameraVehicleNatives, ACameraWithoutAHolderAnswersCommittedAndPreloaded) {
  // Replaces the fixture's camera for this test. With nobody to ask, the answers are those of a
  // camera with nothing left to wait for, and manual mode reads as off.
  InstallCameraOperations(nullptr);
  zrn::Variable result = NativeResult(zrn::kKindInt);
  CameraGetCommitted(cameraObject_.Get(), nullptr, &result);
  EXPECT_EQ(result.value.i, 1);
  CameraGetPreloaded(cameraObject_.Get(), nullptr, &result);
  EXPECT_EQ(result.value.i, 1);
  CameraGetManual(cameraObject_.Get(), nullptr, &result);
  EXPECT_EQ(result.value.i, 0);
}

TEST_F(CameraVehicleNatives, TheSpeedometerOfANonCarIsTheForwardSpeedWithoutSign) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> vehicle(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  vehicle->CurrentState().SetModelSpeed(Vector3{0.0f, 0.0f, -5.0f});
  // Five metres per second times 3.6 is 18 kilometres per hour. The fake still answers that this
  // is no car, so the model speed along z is used with its sign dropped.
  EXPECT_FLOAT_EQ(SpeedometerValue(*vehicle), 18.0f) << "backwards, positive";
  vehicles_.car = true;
  vehicles_.carSpeed = -5.0f;
  EXPECT_FLOAT_EQ(SpeedometerValue(*vehicle), -18.0f) << "a car keeps its sign";
}

// Each land-vehicle gauge asks the vehicles for its own fluid; a native
// called on nothing answers 0.
TEST_F(CameraVehicleNatives, TheLandVehicleGaugesReadTheirOwnFluidAndTheGear) {
  const Ref<EntityAIType> type(new EntityAIType(ParamEntryPtr()));
  const Ref<EntityAI> vehicle(new EntityAI(nullptr, type.Get(), CreationRecord{}));
  struct Case {
    const char* name;
    void (*native)(zrn::Instance*, void**, zrn::Variable*);
    float fraction;
  };
  for (const Case& c : {Case{"brake fluid", &TankOrCarGetBrakeFluidFraction, 0.125f},
                        Case{"oil", &TankOrCarGetOilFraction, 0.25f},
                        Case{"coolant", &TankOrCarGetCoolantFraction, 0.375f},
                        Case{"charge", &TankOrCarGetElectricPowerFraction, 0.5f}}) {
    zrn::Variable result = NativeResult(zrn::kKindFloat);
    c.native(vehicle.Get(), nullptr, &result);
    EXPECT_FLOAT_EQ(result.value.f, c.fraction) << c.name;
    // The result still holds the fraction from the call before, so reading 0 shows that the native
    // wrote it.
    c.native(nullptr, nullptr, &result);
    EXPECT_EQ(result.value.f, 0.0f) << c.name;
  }
  zrn::Variable gear = NativeResult(zrn::kKindInt);
  TankOrCarGetEngagedGear(vehicle.Get(), nullptr, &gear);
  EXPECT_EQ(gear.value.i, 9);
}

TEST_F(CameraVehicleNatives, IndicesOutsideALevelOrASelectionAnswerZero) {
  Shape level;
  EXPECT_EQ(LevelVertexPosition(level, 0).x, 0.0f) << "no vertices yet";
  // A level starts without vertex data, so the data must be made before positions can be added;
  // the check above covers the state before that.
  level.EnsureData();
  level.Data()->positions.Add(Vector3{1.0f, 2.0f, 3.0f});
  level.Data()->positions.Add(Vector3{4.0f, 5.0f, 6.0f});
  EXPECT_FLOAT_EQ(LevelVertexPosition(level, 1).y, 5.0f);
  // One below the first, one past the last of two vertices, and an index so large that its byte
  // offset no longer fits in 32 bits.
  for (const int32_t index : {-1, 2, 1 << 30}) {
    const Vector3 outside = LevelVertexPosition(level, index);
    EXPECT_EQ(outside.x, 0.0f) << index;
    EXPECT_EQ(outside.z, 0.0f) << index;
  }

  // The negative entry tells signed widening from unsigned: read as unsigned, -3 would come out as
  // 65533.
  const int16_t indices[] = {7, -3, 12};
  NamedSelection selection("corner", nullptr, 0, nullptr, 0);
  selection.Points() = Selection(indices, 3);
  EXPECT_EQ(SelectionVertexIndex(selection, 1), -3) << "a signed 16-bit entry, widened";
  EXPECT_EQ(SelectionVertexIndex(selection, 2), 12);
  // Three entries make 2 the last valid index, so 3 is the first one outside.
  EXPECT_EQ(SelectionVertexIndex(selection, 3), 0);
  EXPECT_EQ(SelectionVertexIndex(selection, -1), 0);

  // The count of a model's selection is its own, not read as another
  // object's member; one a script made answers the count it holds.
  zrn::Variable count = NativeResult(zrn::kKindInt);
  SelectionGetVertexCount(&selection, nullptr, &count);
  EXPECT_EQ(count.value.i, 3);
  SelectionNative made(nullptr);
  made.vertexCount = 5;
  SelectionGetVertexCount(&made, nullptr, &count);
  EXPECT_EQ(count.value.i, 5);
  // The same for the members the shared natives read: a receiver of
  // another class answers 0.
  CargoNative cargo(nullptr);
  cargo.height = 4;
  StoredMember<&CargoNative::height>(&cargo, nullptr, &count);
  EXPECT_EQ(count.value.i, 4);
  // A value that neither object holds, so the 0 below must have been written by the native and not
  // left from before.
  count.value.i = 77;
  StoredMember<&CargoNative::height>(&selection, nullptr, &count);
  EXPECT_EQ(count.value.i, 0);
}

// A date set reads back as it was given, through the World's clocks.
TEST_F(CameraVehicleNatives, ADateSetReadsBackTheSame) {
  // The clocks are global and outlive this test's World, so both are saved. They are put back
  // after the inner block has destroyed the World, which also undoes anything written to them
  // until then.
  const Clock savedClock = TheGameGlobals().clock;
  const Clock savedDate = TheGameGlobals().dateClock;
  {
    const std::unique_ptr<World> world = std::make_unique<World>(nullptr, false);
    struct Case {
      int32_t date[5];
    };
    // An ordinary date, the last minute of a leap day, and midnight at the start of a year's last
    // day, where a slip of one day or one month would change the other fields too.
    for (const Case& c : {Case{{2030, 6, 15, 12, 30}}, Case{{2012, 2, 29, 23, 59}},
                          Case{{1999, 12, 31, 0, 0}}}) {
      // The native takes non-const argument pointers, so it gets a copy and the comparison below
      // uses the untouched case.
      int32_t given[5];
      std::copy(c.date, c.date + 5, given);
      void* set[] = {&given[0], &given[1], &given[2], &given[3], &given[4]};
      WorldSetDate(nullptr, set, nullptr);
      // No field of a date can be -1, so a field the native leaves unwritten fails the comparison.
      int32_t values[5] = {-1, -1, -1, -1, -1};
      void* read[] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
      WorldGetDate(nullptr, read, nullptr);
      for (int n = 0; n < 5; ++n) EXPECT_EQ(values[n], c.date[n]) << c.date[0] << " " << n;
    }
  }
  TheGameGlobals().clock = savedClock;
  TheGameGlobals().dateClock = savedDate;
}

TEST_F(CameraVehicleNatives, TheDateIsTheGameClocksWithTheFullYearAndTheMonthFromOne) {
  const Clock saved = TheGameGlobals().dateClock;
  // Tick 0 of 2010 is midnight on the first of January, so the native should give 2010, 1, 1, 0,
  // 0: month and day count from one, hour and minute from zero.
  TheGameGlobals().dateClock.SetTicks(0, 2010);
  int32_t values[5] = {-1, -1, -1, -1, -1};
  void* arguments[] = {&values[0], &values[1], &values[2], &values[3], &values[4]};
  WorldGetDate(nullptr, arguments, nullptr);
  // The values are already in the local array, so the shared clock can be put back before they are
  // checked.
  TheGameGlobals().dateClock = saved;
  EXPECT_EQ(values[0], 2010);
  EXPECT_EQ(values[1], 1);
  EXPECT_EQ(values[2], 1);
  EXPECT_EQ(values[3], 0);
  EXPECT_EQ(values[4], 0);
}

}  // namespace
}  // namespace game::test
