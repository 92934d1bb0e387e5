// A client's own simulation of a car another machine owns kept on the
// owner's path: the steering towards the owner's axles, the owner's
// controls replayed from the history, and the body nudged towards (or put
// at) the newest state of the prediction ring, the ring following. The
// owning machine does none of it.

#include "vehicles/ground/car_driving_correction.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>

#include "network/manager/remote_states_history.h"
#include "tests/vehicles/ground/car_fixtures.h"
#include "vehicles/vehicle_world.h"

namespace car_driving_correction_test {
namespace {

constexpr float kPi = 3.14159265358979323846f;

TEST(CarDrivingCorrection, HeadingAnglesAreSignedAndWrappedIntoAHalfTurn) {
  struct Case {
    Vector3 a;
    Vector3 b;
    float angle;
  };
  const Case cases[] = {
      {{1, 0, 1}, {0, 0, 1}, kPi / 4},
      {{0, 0, 1}, {1, 0, 1}, -kPi / 4},
      {{-1, 0, -1}, {-1, 0, 1}, -kPi / 2},  // across the back: the short way
      {{0, 5, 1}, {0, -3, 1}, 0.0f},        // heights do not count
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(HeadingAngleBetween(c.a, c.b), c.angle, 1e-5f) << c.a.x << "," << c.a.z;
  }
}

TEST(CarDrivingCorrection, TheLeadingAxleWeighsMoreInTheSteeringWithItsRatioHeldTo1Point2To2) {
  struct Case {
    const char* what;
    Vector3 front;
    Vector3 back;
    bool reversing;
    float turn;  // in radians of the largest steering angle 1
  };
  // Forward along +z. Reversing, the back axle three times as far as the
  // front: its weight is held to 2, the front's is 1.
  const Case cases[] = {
      {"reversing, back axle leading three times as far", {0.15f, 0, -0.15f}, {-0.45f, 0, -0.45f}, true,
       (-kPi / 4 + 2.0f * -kPi / 4)},
      {"forward, front axle leading as far as the back: weight 1.2", {0.2f, 0, 0.2f}, {0, 0, 0.2f * std::sqrt(2.0f)},
       false, (kPi / 4) * 1.2f},
      {"an axle that hardly moves steers nothing", {0.05f, 0, 0.05f}, {0, 0, 1}, false, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(SteeringTowards(c.front, c.back, Vector3(0, 0, 1), c.reversing, 1.0f), c.turn, 1e-4f) << c.what;
  }
  EXPECT_NEAR(SteeringTowards({0.2f, 0, 0.2f}, {0, 0, 0.283f}, Vector3(0, 0, 1), false, 0.5f),
              SteeringTowards({0.2f, 0, 0.2f}, {0, 0, 0.283f}, Vector3(0, 0, 1), false, 1.0f) * 2.0f, 1e-5f)
      << "in shares of the car's largest angle";
}

PredictedBodyState StateAt(const Vector3& position) {
  PredictedBodyState state;
  state.position = position;
  state.velocity = Vector3(0, 0, 5);
  state.angularVelocity = Vector3(0, 0.5f, 0);
  return state;
}

TEST(CarDrivingCorrection, ABodyFarFromTheNewestPredictionIsPutThereAndANearOneNudgedWithTheRingFollowing) {
  {
    PredictedBodyRing ring;
    ring.Record(StateAt({0, 0, 0}));
    ring.Record(StateAt({3, 0, 0}));
    PredictedBodyState body;
    ring.CorrectBody(body);
    EXPECT_FLOAT_EQ(body.position.x, 3.0f) << "3 m away: snapped";
    EXPECT_FLOAT_EQ(body.velocity.z, 5.0f);
    EXPECT_FLOAT_EQ(ring.Newest().position.x, 3.0f) << "the ring stays";
  }
  PredictedBodyRing ring;
  ring.Record(StateAt({-1, 0, 0}));
  ring.Record(StateAt({1, 0, 0}));
  PredictedBodyState body;
  ring.CorrectBody(body);
  EXPECT_NEAR(body.position.x, 0.1f, 1e-6f) << "1 m away: a tenth of the way";
  EXPECT_FLOAT_EQ(body.velocity.z, 5.0f);
  EXPECT_FLOAT_EQ(body.angularVelocity.y, 0.5f);
  EXPECT_NEAR(ring.Newest().position.x, 0.1f, 1e-6f) << "the newest prediction is the corrected body";
  EXPECT_NEAR(ring.At(0).position.x, -1.9f, 1e-6f) << "every entry moved 0.9 m back";
  PredictedBodyRing empty;
  PredictedBodyState untouched = StateAt({7, 0, 0});
  empty.CorrectBody(untouched);
  EXPECT_FLOAT_EQ(untouched.position.x, 7.0f);
}

class CarHistoryTest : public ground_test::CarTest {
 protected:
  CarHistoryTest() { UseCars(" class TestCar : CarBase { scope = 2; model = \"data\\car\"; };"); }
};

TEST_F(CarHistoryTest, TheOwnersControlsAreReplayedFromTheHistoryAndTheOwnerCorrectsNothing) {
  AddFlatGround();
  Car& car = MakeCar("TestCar");
  car.ApplyHistoryControls(0.0f, true);
  EXPECT_EQ(car.engineForce, 0.0f) << "no history on the owning machine";
  auto history = std::make_unique<CarDataHistory>([] { return 0; });
  history->AddPosition(Vector3(128, 1.5f, 128), kIdentityMatrix3, Vector3(), 0);
  history->AddPosition(Vector3(128, 1.5f, 130), kIdentityMatrix3, Vector3(), 1000);
  history->AddCarData(0, 1500.0f, 0.0f, std::bit_cast<int32_t>(0.25f));
  history->AddCarData(1000, 0.0f, 800.0f, std::bit_cast<int32_t>(-0.5f));
  CarDataHistory& data = *history;
  car.SetRemoteStatesHistory(std::move(history));
  OwnerControls at;
  ASSERT_TRUE(OwnerControlsAt(data, data.PlaybackTime(), at));
  car.ApplyHistoryControls(0.0f, false);
  EXPECT_FLOAT_EQ(car.engineForce, at.engineForce);
  EXPECT_FLOAT_EQ(car.engineForceIntegral, 0.85f * at.engineForce);
  EXPECT_EQ(car.turnWanted, 0.0f) << "steering not taken";
  car.ApplyHistoryControls(0.0f, true);
  EXPECT_FLOAT_EQ(car.turnWanted, at.steering);

  // The owning machine (this test's network is the server's) does not
  // correct its own car, whatever its ring holds.
  car.driverPhysicsLocal = true;
  car.PredictedRing().Record(StateAt({0, 0, 0}));
  const Vector3 before = car.CurrentState().Position();
  car.EOnSimulate(nullptr, 0.02f);
  EXPECT_EQ(car.CurrentState().Position().x, before.x);
  EXPECT_EQ(car.CurrentState().Position().z, before.z);
}

// A car another machine owns, simulated here for this client's player:
// far from the owner's path it is left a correction towards the owner's
// state, none while a contact's timer runs; on the path any pending one
// is dropped.
TEST_F(CarHistoryTest, ACarSimulatedHereIsCorrectedTowardsTheOwnersStateOnlyWhenFarAndNotWhileTouching) {
  AddFlatGround();
  Car& car = MakeCar("TestCar");
  car.SetLocal(false);
  car.driverPhysicsLocal = true;
  car.SetLandContact(true);
  const auto ownerPath = [&car](float startZ, float endZ) {
    auto history = std::make_unique<CarDataHistory>([] { return 0; });
    history->AddPosition(Vector3(128, 1.5f, startZ), kIdentityMatrix3, Vector3(0, 0, 10), 0);
    history->AddPosition(Vector3(128, 1.5f, endZ), kIdentityMatrix3, Vector3(0, 0, 10), 1000);
    history->AddCarData(0, 1000.0f, 0.0f, std::bit_cast<int32_t>(0.0f));
    history->AddCarData(1000, 1000.0f, 0.0f, std::bit_cast<int32_t>(0.0f));
    car.SetRemoteStatesHistory(std::move(history));
  };
  struct Case {
    const char* what;
    float ownerStartZ;
    float ownerEndZ;
    float contactTimer;
    bool pendingBefore;
    bool pendingAfter;
  };
  const Case cases[] = {
      {"30 m behind the owner: corrected", 160.0f, 170.0f, 0.0f, false, true},
      {"30 m behind, but touching a body", 160.0f, 170.0f, 3.0f, true, false},
      {"on the owner's path: a pending correction is dropped", 128.0f, 129.0f, 0.0f, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ownerPath(c.ownerStartZ, c.ownerEndZ);
    car.contactTimer = c.contactTimer;
    car.ClearPendingRemoteTransform();
    if (c.pendingBefore) car.MakePendingRemote();
    EXPECT_FALSE(car.InterpolateRemoteState(0.02f, car.CarState())) << "its own simulation places it";
    ASSERT_EQ(car.PendingRemote() != nullptr, c.pendingAfter);
    if (c.pendingAfter) {
      const PendingRemoteState& pending = *car.PendingRemote();
      EXPECT_GT(pending.posError.z, 25.0f) << "towards the owner";
      EXPECT_NEAR(pending.speed.Size(), 2.0f, 1e-4f) << "at most 2 m/s";
      EXPECT_FLOAT_EQ(car.engineForce, 1000.0f) << "the owner's engine replayed";
    }
  }
  car.ClearPendingRemoteTransform();
}

// This client's player drives a car the server owns: the client's own
// physics steps are recorded in the prediction ring (newest last, at most
// its capacity), and before each step the body is drawn towards the newest.
// A car nobody here drives records nothing, and neither does the server.
class PlayerWorld final : public VehicleWorld {
 public:
  explicit PlayerWorld(Entity* player) : player_(player), previous_(InstallVehicleWorld(this)) {}
  ~PlayerWorld() override { InstallVehicleWorld(previous_); }
  Entity* PlayerEntity() const override { return player_; }

 private:
  Entity* player_;
  VehicleWorld* previous_;
};

TEST_F(CarHistoryTest, AClientRecordsItsOwnStepsOfTheCarItsPlayerDrivesAndDrawsTheBodyTowardsThem) {
  AddFlatGround();
  network_.server = false;
  Car& driven = MakeCar("TestCar");
  Car& shown = MakeCar("TestCar", Vector3(160.0f, 1.5f, 128.0f));
  for (Car* car : {&driven, &shown}) {
    car->SetLocal(false);
    car->SetDriverPhysicsLocal(true);
    ASSERT_NE(car->GetRemoteStatesHistory(), nullptr) << "a client keeps the owner's states";
  }
  Person& player = SeatDriver(driven);
  SeatDriver(shown);
  const PlayerWorld world(&player);

  Drive(driven, 0.5f);
  Drive(shown, 0.5f);
  EXPECT_TRUE(shown.PredictedRing().Empty()) << "another player's car";
  ASSERT_FALSE(driven.PredictedRing().Empty());
  const size_t after = driven.PredictedRing().Size();
  Drive(driven, 0.1f);
  EXPECT_GT(driven.PredictedRing().Size(), after) << "one entry a physics step";
  const PredictedBodyState newest = driven.PredictedRing().Newest();
  EXPECT_NEAR(newest.position.x, driven.CurrentState().Position().x, 1e-3f);
  EXPECT_NEAR(newest.position.z, driven.CurrentState().Position().z, 1e-3f);
  Drive(driven, 5.0f);
  EXPECT_EQ(driven.PredictedRing().Size(), PredictedBodyRing::kCapacity) << "the oldest go";

  // Pushed 1 m off its own prediction, the body comes a tenth of the way
  // back before the next step.
  Matrix4 pushed = kIdentityMatrix4;
  pushed.orientation = driven.CurrentState().Orientation();
  pushed.position = driven.PredictedRing().Newest().position + Vector3(1.0f, 0.0f, 0.0f);
  driven.SetTransform(pushed);
  driven.EOnSimulate(nullptr, Car::kPeriod);
  EXPECT_NEAR(driven.CurrentState().Position().x, pushed.position.x - 0.1f, 1e-3f);

  network_.server = true;
  Car& owned = MakeCar("TestCar", Vector3(128.0f, 1.5f, 160.0f));
  EXPECT_EQ(owned.GetRemoteStatesHistory(), nullptr) << "the server keeps none";
  Person& own = SeatDriver(owned);
  const PlayerWorld serverWorld(&own);
  Drive(owned, 0.5f);
  EXPECT_TRUE(owned.PredictedRing().Empty()) << "the owner predicts nothing";
}

TEST(CarDataHistoryCap, AClientKeepsTheNewestOwnerControlsOnly) {
  CarDataHistory history([] { return 0; });
  for (int32_t i = 0; i < 300; ++i) history.AddCarData(i * 10, static_cast<float>(i), 0.0f, 0);
  EXPECT_EQ(history.CarDataCount(), CarDataHistory::kMaxCarData);
  float engine = 0.0f;
  float brake = 0.0f;
  int32_t steering = 0;
  EXPECT_FALSE(history.GetCarData(0, engine, brake, steering)) << "the oldest went";
  ASSERT_TRUE(history.GetCarData(2990, engine, brake, steering));
  EXPECT_EQ(engine, 299.0f);
}

}  // namespace
}  // namespace car_driving_correction_test
