// The dashboard's instruments over a vehicle's visual state: fuel as a
// share of the tank, heights, headings and the bank and dive of the body,
// the driver's hatch, the accelerations in g, and the heading to the
// driver's task (none without a crew or a destination).

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/math/scalar.h"
#include "tests/vehicles/vehicle_fixtures.h"
#include "vehicles/crew_brains.h"
#include "vehicles/transport/transport.h"
#include "vehicles/transport/transport_visual_state.h"
#include "vehicles/transport/vehicle_animation_sources.h"

namespace transport_instruments_test {

using vehicles_test::VehicleTest;

// Every unit's task leads to the destination given, when one is.
class TaskBrains final : public CrewBrains {
 public:
  TaskBrains() : previous_(InstallCrewBrains(this)) {}
  ~TaskBrains() override { InstallCrewBrains(previous_); }
  std::optional<Vector3> TaskDestination(const Person&) override { return destination; }

  std::optional<Vector3> destination;

 private:
  CrewBrains* previous_;
};

class TransportInstrumentsTest : public VehicleTest {
 protected:
  TransportInstrumentsTest() {
    UseVehicles(
        " class Van : VehicleBase { scope = 2; };"
        " class Cart : VehicleBase { scope = 2; fuelCapacity = 0; };");
  }
  static float Value(const Transport& vehicle, VehicleInstrument instrument) {
    return vehicle.GetInstrumentValue(instrument, vehicle.TransportState());
  }
};

TEST_F(TransportInstrumentsTest, TheGaugesReadTheStateOfTheBody) {
  const Ref<Transport> van = MakeVehicle("Van");
  const Ref<Transport> cart = MakeVehicle("Cart");
  ASSERT_TRUE(van && cart);
  // Heading along world +x, pitched up a sixth of a half turn.
  Matrix3 heading;
  heading.SetRotationY(0.5f * kPi);
  Matrix3 pitch;
  pitch.SetRotationX(-kPi / 6.0f);
  Matrix4 placed;
  placed.orientation = heading * pitch;
  placed.position = Vector3(10.0f, 42.0f, -3.0f);
  van->SetTransform(placed);
  TransportVisualState& state = van->TransportState();
  state.fuel = 25.0f;
  state.driverHidden = 0.25f;
  state.SetSpeed(Vector3(0.0f, -1.5f, 0.0f));
  state.SetAcceleration(placed.orientation * Vector3(0.0f, 0.0f, 2.0f * 9.80665f));
  cart->TransportState().fuel = 10.0f;
  struct Case {
    const Transport* vehicle;
    VehicleInstrument instrument;
    float value;
  };
  const float direction =
      std::atan2(placed.orientation.Direction().x, placed.orientation.Direction().z);
  for (const Case& c : {
           Case{van.Get(), VehicleInstrument::Fuel, 0.5f},
           Case{cart.Get(), VehicleInstrument::Fuel, 0.0f},
           Case{van.Get(), VehicleInstrument::AltBaro, 42.0f},
           Case{van.Get(), VehicleInstrument::VertSpeed, -1.5f},
           Case{van.Get(), VehicleInstrument::Direction, direction},
           Case{van.Get(), VehicleInstrument::TurretDir, direction},
           Case{van.Get(), VehicleInstrument::HatchDriver, 0.75f},
           Case{van.Get(), VehicleInstrument::HorizonDive,
                std::asin(placed.orientation.Direction().y)},
           Case{van.Get(), VehicleInstrument::HorizonBank, 0.0f},
           Case{van.Get(), VehicleInstrument::GMeter, 2.0f},
           Case{van.Get(), VehicleInstrument::GMeterZ, 2.0f},
           Case{van.Get(), VehicleInstrument::GMeterX, 0.0f},
           Case{van.Get(), VehicleInstrument::WaypointDirection, 0.0f},
       }) {
    EXPECT_NEAR(Value(*c.vehicle, c.instrument), c.value, 1e-5f)
        << VehicleInstrumentName(c.instrument);
  }
  EXPECT_GT(std::fabs(direction), 1.0f) << "the hull does not head along +z";
  EXPECT_FLOAT_EQ(van->GetFuelFraction(), 0.5f);
}

TEST_F(TransportInstrumentsTest, TheWaypointNeedleTurnsTowardTheDriversTaskAndRestsWithoutOne) {
  const Ref<Transport> van = MakeVehicle("Van");
  ASSERT_TRUE(van);
  TaskBrains brains;
  brains.destination = Vector3(100.0f, 0.0f, 100.0f);
  EXPECT_EQ(Value(*van, VehicleInstrument::WaypointDirection), 0.0f) << "no driver, no copilot";
  const Ref<Person> driver = MakePerson();
  ASSERT_TRUE(van->GetInDriver(*driver, false, true));
  // Heading along +z at the origin: the destination lies an eighth of a
  // turn to the right.
  EXPECT_NEAR(Value(*van, VehicleInstrument::WaypointDirection), -0.25f * kPi, 1e-5f);
  // Behind on the left.
  brains.destination = Vector3(-100.0f, 0.0f, -100.0f);
  EXPECT_NEAR(Value(*van, VehicleInstrument::WaypointDirection), 0.75f * kPi, 1e-5f);
  brains.destination.reset();
  EXPECT_EQ(Value(*van, VehicleInstrument::WaypointDirection), 0.0f)
      << "a task without a destination";
  van->CleanUpCrew();
}

}  // namespace transport_instruments_test
